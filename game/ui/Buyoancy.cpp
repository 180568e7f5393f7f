/*
 * Turns depth below the water level into an upward force on the rigid body cached at start; a
 * missing or inactive body gets none.
 */
#include "game/ui/Buyoancy.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/World.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Buyoancy, [](engine::FieldTable<Buyoancy>& t) {
    t.field("waterLevel", &Buyoancy::waterLevel);
});

void Buyoancy::onStart() { body = getComponent<engine::RigidBody>(); }

void Buyoancy::onUpdate() {
    engine::RigidBody* b = body.get();
    if (!b || !b->isActiveAndEnabled()) return;
    const glm::vec3 p = transform().position();
    const float d = std::min(p.y - waterLevel, 0.0f);
    if (d == 0.0f) return;
    const glm::vec3 gravity = engine::PhysicsSystem::of(world()).physics().gravity();
    // d is negative under water, so the product points against gravity: at height -1.5 with the
    // level at -0.5, d is -1 and the force equals the weight.
    b->addForceAtPosition(d * b->mass * gravity, p);
}

} // namespace game
