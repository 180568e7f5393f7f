#pragma once
// The unit that conquers land. Outside its own territory it draws its claim; back home the
// claim becomes land. Every frame, after the other components' work, it feeds the claim,
// looks for buildings to repair and for the nearest enemy, regenerates and sets its speed
// trail. It carries at most one booster, and the player's king's death fails the level.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TwoBoneIK.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/LeveledUnit.h"

namespace engine {
class Collider;
}

namespace game {

class Claim;
class Player;
class SpeedTrail;
class HealthBar;
class Holdable;
class Territory;

class King : public LeveledUnit {
    ENGINE_COMPONENT(King)
public:
    King() { type = Type::King; }
    enum class Mode { Home = 0, Claiming = 1, Free = 2 };

    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // painted in the kingdom's colour; the first tells visibility
    engine::Ref<engine::SceneObject> marker;   // at the feet: where claim points are taken
    engine::Ref<Claim> claim;
    engine::Ref<Player> player;                // the mover
    engine::Ref<engine::SceneObject> crown;
    engine::Ref<SpeedTrail> trail;
    engine::Ref<engine::ParticleSystem> repair;  // its rate shows how many buildings are mended
    engine::Ref<HealthBar> healthBar;
    engine::Ref<engine::TwoBoneIK> left;
    engine::Ref<engine::TwoBoneIK> right;
    engine::Ref<Holdable> booster;             // carried, or none
    Mode mode = Mode::Home;
    glm::vec3 lastPoint{0.0f};                 // the last point the per-frame step added

    // The carried booster's multiplier, 0 without one.
    float multiplier() const;

    float health() const override { return _health; }
    void health(float value) override;
    void Setup(Kingdom* k) override;
    void Destroy() override;
    void RemoveCrown();
    void ReleaseBooster();

protected:
    void onLateUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    void PickUp(Holdable& b);
    void TakeDamage();
    void DetectPresence();
    void Regenerate();
    void UpdateTrail();
    void EnterTerritory(Territory& t);
    void LeaveTerritory(Territory& t);
    glm::vec3 markerPosition() const;
};

} // namespace game
