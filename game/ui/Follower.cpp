/*
 * Moves and turns an object toward its targets from one of three update callbacks, picked by the
 * phase. PerformUpdate first eases the extra offsets and the start/stop factor, then moves, then
 * rotates, so the aim is taken from the new position. ApplyTransform keeps that order but jumps
 * instead of easing. Without a config no update runs, and Move and Rotate rely on that check.
 */
#include "game/ui/Follower.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/ui/FollowerConfig.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Follower, [](engine::FieldTable<Follower>& t) {
    t.field("state", &Follower::state).names({{"Waiting", Follower::State::Waiting}, {"Following", Follower::State::Following}});
    t.field("phase", &Follower::phase)
        .names({{"Normal", Follower::UpdatePhase::Normal},
                {"Late", Follower::UpdatePhase::Late},
                {"Fixed", Follower::UpdatePhase::Fixed}});
    t.ref("config", &Follower::config);
    t.ref("followTarget", &Follower::followTarget);
    t.ref("lookAtTarget", &Follower::lookAtTarget);
    t.field("positionOffset", &Follower::positionOffset);
    t.field("rotationOffset", &Follower::rotationOffset);
    t.action("Stop", &Follower::Stop);
    t.action("Resume", &Follower::Resume);
    t.action("ApplyTransform", &Follower::ApplyTransform);
});

namespace {
float wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    float a = std::fmod(degrees, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// The shortest signed way from one angle to another, in (-180, 180].
float shortestTurn(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes
    // -20. Without this the follower would swing the long way round.
    const float d = wrap360(to - from);
    return d > 180.0f ? d - 360.0f : d;
}

// Compared with squared lengths, so it stands for a distance of 1e-5.
constexpr float kTiny = 1e-10f;
} // namespace

// Sets the state but does not enable the component: after Stop, Resume is still needed.
void Follower::Follow(engine::SceneObject* t) {
    followTarget = t;
    state = State::Following;
}

void Follower::LookAt(engine::SceneObject* t) {
    lookAtTarget = t;
    state = State::Following;
}

// Clearing the factor makes a later Resume start from rest. Setting the state to Waiting on an
// enabled follower lets it glide to a halt instead.
void Follower::Stop() {
    setEnabled(false);
    state = State::Waiting;
    speedCoeff = 0.0f;
}

void Follower::Resume() {
    setEnabled(true);
    state = State::Following;
}

void Follower::TakeOffsets() {
    if (_offsetsTaken) return;
    _offsetsTaken = true;
    _positionOffset = positionOffset;
    _rotationOffset = rotationOffset;
}

void Follower::onStart() { TakeOffsets(); }

void Follower::onUpdate() {
    if (phase == UpdatePhase::Normal) PerformUpdate();
}

void Follower::onLateUpdate() {
    if (phase == UpdatePhase::Late) PerformUpdate();
}

void Follower::onFixedUpdate() {
    if (phase == UpdatePhase::Fixed) PerformUpdate();
}

void Follower::PerformUpdate() {
    const FollowerConfig* c = config.get();
    if (!c) return;
    TakeOffsets();
    // A share of the gap per update, not per second: 0.25 closes a quarter each time, and 1 or
    // more applies the wanted offsets at once.
    const float k = MathExtensions::Clamp(c->dynamicSpeed, 0.0f, 1.0f);
    _positionOffset += (positionOffset - _positionOffset) * k;
    _rotationOffset += (rotationOffset - _rotationOffset) * k;

    // A twentieth of the offsets' rate: with dynamicSpeed 1 the factor climbs from 0 to 0.05, then
    // to 0.0975, nearing 1 ever more slowly.
    const float e = MathExtensions::Clamp(c->dynamicSpeed * 0.05f, 0.0f, 1.0f);
    const float goal = state == State::Following ? 1.0f : 0.0f;
    speedCoeff += e * (goal - speedCoeff);

    Move(c->transformLocally && object().parent() != nullptr, speedCoeff);
    Rotate();
}

// followTarget must be set; the callers test it. A missing config counts as a zero base offset.
glm::vec3 Follower::DesiredPosition(const glm::quat& heading) const {
    const glm::vec3 offset = config ? config->positionOffset : glm::vec3(0.0f);
    return followTarget->transform().position() + heading * (offset + _positionOffset);
}

// lookAtTarget must be set. Unless the config makes the offset relative, it is added along the
// world axes.
glm::vec3 Follower::AimPoint() const {
    const engine::Transform& look = lookAtTarget->transform();
    const bool relative = config && config->rotationIsRelative;
    const glm::quat r = relative ? look.rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 offset = config ? config->rotationOffset : glm::vec3(0.0f);
    return look.position() + r * (offset + _rotationOffset);
}

void Follower::Move(bool locally, float s) {
    if (!followTarget) return;
    const FollowerConfig& c = *config;
    const float dt = world().time().deltaTime;
    const glm::vec3 p = transform().position();

    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    if (c.movementIsRelative) {
        // Heading only: the target's pitch would tip the offset into or out of the ground.
        const glm::vec3 e = followTarget->transform().eulerAngles();
        q = engine::eulerToQuat({0.0f, e.y, e.z});
    }
    const glm::vec3 v = DesiredPosition(q) - p;

    float b = 1.0f;
    // Squared ground distance, damped by the follower's own height: 4 units away at height 10
    // gives 16 / 2 + 1 = 9. The added 1 keeps the base rate when the follower is close.
    if (c.multiplyByDistance) b = (v.x * v.x + v.z * v.z) / (std::abs(p.y) / 10.0f + 1.0f) + 1.0f;

    glm::vec3 next = p;
    for (int axis = 0; axis < 3; ++axis) {
        // The start/stop factor counts twice, so a resumed follower sets off very gently.
        const float factor = MathExtensions::Clamp(b * dt * s * c.movementSpeed[axis] * s, 0.0f, 1.0f);
        // The factor is at most 1, so a long frame lands on the goal and cannot overshoot. With b
        // 1, a step of 0.02 s, s 0.5 and speed 10 it is 0.05.
        next[axis] = p[axis] + v[axis] * factor;
    }

    if (locally)
        transform().setLocalPosition(next - object().parent()->transform().position());
    else
        transform().setPosition(next);
}

void Follower::Rotate() {
    if (!lookAtTarget) return;
    const glm::vec3 toAim = AimPoint() - transform().position();
    if (glm::dot(toAim, toAim) < kTiny) return;  // on the aim point: no direction to look in
    const float dt = world().time().deltaTime;
    const glm::vec3 current = transform().eulerAngles();
    // Euler angles let each axis turn at its own rate; a rotationSpeed of 0 keeps that axis's
    // angle.
    const glm::vec3 desired = engine::quatToEuler(engine::lookRotation(toAim));
    glm::vec3 next;
    for (int axis = 0; axis < 3; ++axis) {
        // The start/stop factor counts once here, so after a start turning picks up sooner than
        // the chase does.
        const float f = MathExtensions::Clamp(dt * speedCoeff * config->rotationSpeed[axis], 0.0f, 1.0f);
        next[axis] = current[axis] + shortestTurn(current[axis], desired[axis]) * f;
    }
    transform().setEulerAngles(next);
}

// The position is set before the aim, because the look direction is measured from where the object
// now stands.
void Follower::ApplyTransform() {
    TakeOffsets();
    if (followTarget) {
        const bool relative = config && config->movementIsRelative;
        const glm::quat q = relative ? followTarget->transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        transform().setPosition(DesiredPosition(q));
    }
    if (lookAtTarget) {
        const glm::vec3 toAim = AimPoint() - transform().position();
        if (glm::dot(toAim, toAim) >= kTiny) transform().setRotation(engine::lookRotation(toAim));
    }
}

} // namespace game
