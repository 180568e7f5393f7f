/*
 * Drives a king's rigid body from its input wish and reports the result to the animator. In each
 * physics step CheckGround runs first, because Move uses the inAir, groundNormal and _damping it
 * sets. Frame updates separately ease _speedF, which feeds the speed limit in Move.
 */
#include "game/control/Player.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/core/Vector3Extensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Player, [](engine::FieldTable<Player>& t) {
    t.ref("input", &Player::input);
    t.ref("animator", &Player::animator);
    t.field("maximumSpeed", &Player::maximumSpeed).range(1, 10);
    t.field("acceleration", &Player::acceleration).range(1, 50);
    t.field("damping", &Player::damping).range(0.1, 1);
    t.field("speedFactor", &Player::speedFactor).range(0, 1);
});

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
}

void Player::onCreate() {
    _body = getComponent<engine::RigidBody>();
    inAir = false;
    _damping = damping;
    // Starting at 0 halves the speed limit, which then rises as onUpdate eases this towards 0.5:
    // with the defaults, from 2.5 to 5.
    _speedF = 0.0f;
    groundNormal = kUp;
}

void Player::onFixedUpdate() {
    CheckGround();
    Move();
}

float Player::maxSpeed() const {
    return std::max(0.0f, maximumSpeed * speedFactor * (_speedF + 0.5f + _speedB));
}

void Player::CheckGround() {
    engine::RigidBody* b = _body.get();
    if (!b) return;
    // A flat 0.2 x 0.2 square from just above the feet, so the king's own contact patch
    // decides, not a ledge it leans over.
    const engine::QueryFilter filter(engine::QueryFilter::kDefaultMask, true, b->id());
    const auto hit = engine::PhysicsSystem::of(world()).dropCast(
        transform().position() + glm::vec3(0.0f, 0.2f, 0.0f), {0.1f, 0.1f}, transform().rotation(), 0.5f, filter);
    if (hit) {
        inAir = false;
        groundNormal += (hit->normal - groundNormal) * T;
        // Grip returns gradually after a landing: with damping 0.5, _damping goes from 0.005 to
        // about 0.055 in the first step.
        _damping += (damping - _damping) * 0.1f;
    } else {
        inAir = true;
        groundNormal += (kUp - groundNormal) * T;
        _damping = damping / 100.0f;
    }
    if (engine::Animator* a = animator.get()) a->setBool("inAir", inAir);
}

void Player::Move() {
    engine::RigidBody* b = _body.get();
    if (!b) return;
    const float dt = world().time().fixedDeltaTime;
    const glm::vec3 wish = input ? input->velocity() : glm::vec3(0.0f);
    const glm::vec3 v = b->velocity();
    const glm::vec3 h = Vector3Extensions::XZ(v);
    // Air barely slows the king: off a ledge it keeps its run.
    const float d = inAir ? 10.0f : 1.0f;
    // The exponent fits the slowdown to the step length. At 0.02 s with damping 0.5, the ground
    // factor is 0.5 squared, 0.25, so a full wish from rest gives 25 * 0.25 = 6.25, cut to a limit
    // of 5.
    const float k = std::pow(MathExtensions::Clamp(1.0f - _damping / d, 0.0f, 1.0f), dt * 100.0f);
    const glm::vec3 next = Vector3Extensions::ClampTo((h + wish * acceleration) * k, maxSpeed());
    // The vertical speed passes through unchanged, so falling is left to the physics.
    b->setVelocity(next + glm::vec3(0.0f, v.y, 0.0f));

    const glm::vec3 n = groundNormal;
    const float nn = glm::dot(n, n);
    // Removes the part of the velocity along the normal, so the king faces along the slope.
    // Blending leaves the normal at other than unit length, hence the division by nn.
    const glm::vec3 p = nn > 0.0f ? next - n * (glm::dot(next, n) / nn) : next;
    const glm::quat current = b->rotation();
    // Below this a king standing still would spin on noise; it keeps its facing.
    const glm::quat target = glm::dot(p, p) > 0.1f ? engine::lookRotation(p, n) : current;
    b->setRotation(glm::slerp(current, target, T));
}

void Player::onUpdate() {
    // Eased before the early return, so the speed limit recovers even without an animator.
    _speedF += (0.5f - _speedF) * 0.05f;
    engine::Animator* a = animator.get();
    engine::RigidBody* b = _body.get();
    if (!a || !b) return;
    const float speed = glm::length(Vector3Extensions::XZ(b->velocity()));
    // Averaging with the previous value halves the gap each frame; a steady speed of 5 settles at
    // about 0.71.
    a->setFloat("speed", (speed / 7.0f + a->getFloat("speed")) * 0.5f);
}

} // namespace game
