/*
 * Each onUpdate moves dv by a step of 0.2 towards the wanted direction and publishes it at unit
 * length; onLateUpdate records the velocity that the next onUpdate falls back on.
 */
#include "game/control/AIInputProcess.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "game/control/MobileInput.h"
#include "game/core/Vector2Extensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AIInputProcess, [](engine::FieldTable<AIInputProcess>& t) {
    t.ref("driver", &AIInputProcess::driver);
    t.ref("body", &AIInputProcess::body);
});

glm::vec2 AIInputProcess::movement() const {
    if (InputManager* d = driver.get()) return {d->dx(), d->dy()};
    return glm::vec2(0.0f);
}

void AIInputProcess::onUpdate() {
    glm::vec2 m = movement();
    // The second input axis is world z: a velocity of (3, 5, 4) gives (3, 4).
    if (glm::dot(m, m) == 0.0f) m = {_velocity.x, _velocity.z};
    dv = Slerp(dv, Vector2Extensions::unit(m), 0.2f);
    const glm::vec2 out = Vector2Extensions::unit(dv);
    _dx = out.x;
    _dy = out.y;
    _action = MobileInput::touchUp();
}

void AIInputProcess::onLateUpdate() {
    if (engine::RigidBody* b = body.get()) _velocity = b->velocity();
}

} // namespace game
