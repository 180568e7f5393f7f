#pragma once
// A tower's archer: shoots an arrow at one of the tower's current targets once per cooldown,
// starting one cooldown after play begins.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/TimedBool.h"

namespace game {

class Unit;

class Archer : public engine::Component {
    ENGINE_COMPONENT(Archer)
public:
    float cooldownDuration = 1.0f;  // seconds between shots
    engine::Ref<engine::SceneObject> projectile;  // carries a Projectile
    int level = 1;
    std::vector<engine::Ref<Unit>> targets;  // rebuilt by the tower every frame
    TimedBool cooldown{0.0f, false};

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
