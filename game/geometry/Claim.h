#pragma once
// The trail a king draws outside its own land: ground points at a fixed spacing, drawn as a
// line. It drops the loop when the walk crosses itself, kills the open trails of other kings
// that its king runs across, and on the way home becomes land of its king's territory.
//
// One claim per king for the king's whole life; it is begun, ended or killed again and
// again. The claim object rides on its king, so its position and forward are the king's.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/geometry/PolygonHelper.h"

namespace game {

class King;
class Territory;

class Claim : public engine::Component {
    ENGINE_COMPONENT(Claim)
public:
    enum class State { Active = 0, Ended = 1, Killed = 2 };

    float pointGap = 0.1f;                        // 0.1..1: spacing of recorded points
    std::vector<glm::vec3> path;                  // oldest point first; written only here
    std::vector<engine::Ref<Territory>> overlaps; // other territories entered during this claim, each once
    engine::Ref<King> owner;
    engine::Ref<engine::LineRenderer> line;       // its positions mirror path
    engine::Ref<engine::ParticleSystem> sparks;   // runs while the claim is active
    engine::Ref<engine::ParticleSystem> burst;    // one shot along dropped points
    engine::Ref<engine::SceneObject> start;       // where the claim began; hidden while closed
    engine::Ref<engine::SceneObject> end;         // the moving end, carried by the claim object
    glm::vec3 lastPos{0.0f};                      // the claim object's position at the last PositionUpdate
    State state = State::Ended;
    Polygon poly;                                 // the owner's land, kept current

    // The trail's approximate length in world units.
    float Length() const { return pointGap * static_cast<float>(path.size()); }

    void Begin(const glm::vec3& p);
    void AddPoint(const glm::vec3& p);
    // Kills the open trails of other kings crossed by the king's movement since the last call.
    void PositionUpdate(const glm::vec3& p);
    // Turns the trail into land of t, the owner's territory, and takes it from every other kingdom.
    void End(Territory& t);
    void Kill(bool loseBooster);
    void AddTerritory(Territory& t);
    void Repaint(const engine::MaterialPtr& m);

protected:
    void onCreate() override;
    void onDestroy() override;

private:
    void CleanSelfIntersections(const glm::vec3& p);
    // Kills v when the probe from lastPos to p crosses one of v's older segments.
    bool Cut(Claim& v, const glm::vec3& p);
    // The probe segment's far end: half a unit ahead of p.
    glm::vec3 Ahead(const glm::vec3& p) const;
    void Reset();
    void ShowMarkers(bool show);
    void BurstAlong(const std::vector<glm::vec3>& points);
    void OnKingdomDestroy(engine::Component* source);
    void OnTerritoryUpdate(engine::Component* source);
};

} // namespace game
