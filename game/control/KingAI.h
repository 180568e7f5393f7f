#pragma once
// The rival kings' controller, an input source for its king's mover: it publishes the
// steering vector `behavior`, whose x and z are the wish, so a rival walks and claims under
// the player's rules. Three states set the wished heading `direction`: ClaimLand walks a
// planned loop outside the own land, GoHome returns to it and lingers, CoolDown stands down
// once the kingdom has fallen. Every frame that heading is blended with four reactions
// (danger, enemy trails to cut, boosters, damaged own buildings) and bent around what lies
// straight ahead.
//
// The controller stays switched off until "Level.Playing".
#include <optional>
#include <stdexcept>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Ref.h"
#include "game/control/InputManager.h"
#include "game/core/StateMachine.h"
#include "game/core/Step.h"
#include "game/core/TimedBool.h"
#include "game/geometry/PolygonHelper.h"

namespace game {

class Claim;
class King;
class Territory;
class Unit;

class KingAI : public InputManager {
    ENGINE_COMPONENT(KingAI)
public:
    // Raised inside the planner when a polygon step finds nothing to work on; the planner
    // catches it and gives up this plan.
    struct PlanningError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    engine::Ref<King> self;       // the king this controller drives
    float waitTime = 5.0f;        // the stay at home lasts 0.2 s plus a random part of this
    float patience = 1.0f;        // 1 on entering ClaimLand or GoHome; grows at home, at most 5
    float courage = 3.0f;         // scales the planned circles; 1..6 once claims end or die
    glm::vec3 direction{0.0f};    // the current state's wished heading (Y stays 0)
    glm::vec3 behavior{0.0f};     // the published steering vector: unit length or zero
    glm::vec3 react{0.0f};        // the last danger push
    glm::vec3 tower{0.0f};        // the last pull towards a damaged own building
    std::optional<std::vector<glm::vec3>> objective;  // the claim plan; reached points are removed
    StateMachine states;
    TimedBool shouldStayInside{5.0f, false};   // true while the king keeps to its home
    TimedBool shouldKeepNextPoint{0.5f, true}; // true while it may keep aiming at its plan point
    Polygon areaPoly;             // the own land as the last planning read it
    glm::vec3 insideNext{0.0f};   // the home point being walked to
    glm::vec3 towards{0.0f};      // the smoothed booster pull

    float dx() const override { return behavior.x; }
    float dy() const override { return behavior.z; }
    bool action() const override { return false; }

    // The states.
    void ClaimLand(Step step);
    void GoHome(Step step);
    void CoolDown(Step step);

    // A new claim plan: the outer boundary of the best piece of land to take, or none. A
    // planning error sends the king home and gives an empty plan.
    std::optional<std::vector<glm::vec3>> GeneratePath();
    // A ragged circle around `center`: its part on the island, before the own land is cut out,
    // or none when it is too small to be a candidate even whole. Throws PlanningError when the
    // circle misses the island. A circle that lies wholly inside the island is its own part:
    // `whole`, its outline still the circle's, and Clipper's intersection (the same region) is
    // made only for a part that gets cut.
    struct IslandPiece {
        Polygon outline;
        bool whole = false;
    };
    std::optional<IslandPiece> IslandPart(const glm::vec3& center, float radius);
    // The candidate the planner walks: among those of more than 5 square units, the one with
    // the highest area x (10 x enemy buildings inside + 1); none when no candidate is big enough.
    static std::optional<Polygon> ChooseCandidate(const std::vector<std::optional<Polygon>>& candidates,
                                                  const std::vector<glm::vec3>& towers);
    // What ChooseCandidate gives for the parts with the own land cut out of each, cutting only
    // the parts that could still win: a cut is never larger than its part less what the own
    // land covers of it, nor holds more towers.
    static std::optional<Polygon> ChooseCut(const std::vector<std::optional<IslandPiece>>& parts, const Polygon& island,
                                            const Polygon& own, const std::vector<glm::vec3>& towers,
                                            int* cuts = nullptr);

    // Home points: the own land shrunk by 0.5, or none before the land first changes. A land
    // too thin to shrink leaves the last ones. Worked out when asked for: claims change land
    // far more often than a king walks home.
    const std::optional<std::vector<glm::vec3>>& inside();
    void OnUpdateBounds(Territory& territory);
    void OnClaimBegin(Claim& claim);
    void OnClaimEnd(Claim& claim);
    void OnClaimKill(Claim& claim);

    // The point nearest to the king (all three axes); of equally near ones the later wins.
    glm::vec3 Closest(const std::vector<glm::vec3>& points) const;
    glm::vec3 Closest(const std::vector<glm::vec3>& points, const glm::vec3& offset) const;

    // The reactions, each a ground-plane vector.
    glm::vec3 ReactToDanger();
    glm::vec3 CheckForClaimKillings();
    glm::vec3 CheckForBoosters();
    glm::vec3 CheckForTowers();
    glm::vec3 SimpleSteer(const glm::vec3& v);

protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    int ClosestIndex(const std::vector<glm::vec3>& points) const;
    glm::vec3 kingPosition() const;
    glm::vec3 homePosition() const;
    void Subscribe(bool on);

    void OnTerritoryUpdate(engine::Component* source);
    void OnKingdomDestroy(engine::Component* source);
    void OnClaimBeginEvent(engine::Component* source);
    void OnClaimEndEvent(engine::Component* source);
    void OnClaimKillEvent(engine::Component* source);
    void OnLevelPlaying(engine::Component* source);

    // The island shrunk by 0.25, made once a plan on the first candidate that needs it (the
    // same for every candidate of the plan); outside a plan, made on each call.
    const std::optional<Polygon>& InnerIsland(const Polygon& island);
    bool planning_ = false;
    std::optional<std::optional<Polygon>> innerIsland_;
    std::optional<std::vector<glm::vec3>> inside_;
    std::vector<Polygon> landSince_;  // the own land after each change since inside_, oldest first
};

} // namespace game
