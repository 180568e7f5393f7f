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
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Ref.h"
#include "game/control/ClaimPlan.h"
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

    // A whole claim plan at once: the loop to walk, or none. A planning error sends the king
    // home and gives an empty plan. ClaimLand makes the same plan a slice a frame.
    std::optional<std::vector<glm::vec3>> GeneratePath();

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

    // The plan ClaimLand is making: begun with the land as it is now, then worked on for a
    // slice of each frame until it is made, when it becomes the objective.
    void BeginPlan();
    void WorkOnPlan(int budget);
    void GiveUpPlan();
    // About a millisecond of planning a frame, so that the biggest lands plan in a fraction of
    // a second without a long frame.
    static constexpr int kPlanWorkPerFrame = 40;
    std::optional<ClaimPlan> plan_;
    std::optional<std::vector<glm::vec3>> inside_;
    std::vector<Polygon> landSince_;  // the own land after each change since inside_, oldest first
};

} // namespace game
