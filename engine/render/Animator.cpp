/*
 * Turns named parameters into joint angles for a small rig, in two stages. advance() finds the
 * joints, consumes triggers, runs the timers and blends, and leaves the result in angles_ and
 * bob_; pose() writes that to the transforms at most once per step, with posed_ telling whether it
 * is still due. Angles are offsets from the rest pose taken by bind(), so they do not pile up from
 * frame to frame.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, [](FieldTable<Animator>& t) {
    t.field("speed", &Animator::speed).atLeast(0);
    t.field("rig", &Animator::rig);
    t.field("leftLeg", &Animator::leftLeg);
    t.field("rightLeg", &Animator::rightLeg);
    t.field("leftArm", &Animator::leftArm);
    t.field("rightArm", &Animator::rightArm);
    t.field("strideRate", &Animator::strideRate).range(0, 20);
    t.field("bobHeight", &Animator::bobHeight).range(0, 2);
    t.field("legSwing", &Animator::legSwing).range(0, 90);
    t.field("armSwing", &Animator::armSwing).range(0, 90);
    t.field("stabAngle", &Animator::stabAngle).range(0, 180);
    // The lower bound keeps envelope() from dividing by zero.
    t.field("stabTime", &Animator::stabTime).range(0.01, 10);
    t.field("flinchAngle", &Animator::flinchAngle).range(0, 90);
    t.field("flinchTime", &Animator::flinchTime).range(0.01, 10);
});

namespace {
glm::quat pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f)); }
// 0 -> 1 -> 0 over a play of `length` with `left` seconds to go.
float envelope(float left, float length) { return left > 0.0f ? std::sin(glm::pi<float>() * (1.0f - left / length)) : 0.0f; }
}  // namespace

// Records the rest pose of the root and of each joint it finds; a missing joint keeps an empty
// reference, which pose() skips. The root alone does not count as success, but one limb does and
// ends the retries.
bool Animator::bind() {
    Transform* root = rig.empty() ? &transform() : transform().find(rig);
    if (!root) return false;
    const std::string* names[PartCount] = {nullptr, &leftLeg, &rightLeg, &leftArm, &rightArm};
    int found = 0;
    for (int p = 0; p < PartCount; ++p) {
        Transform* t = p == Root ? root : (names[p]->empty() ? nullptr : root->find(*names[p]));
        rest_[size_t(p)] = {};
        if (!t) continue;
        rest_[size_t(p)] = {Ref<SceneObject>(&t->object()), t->localPosition(), t->localRotation()};
        if (p != Root) ++found;
    }
    return found > 0;
}

void Animator::onUpdate() { advance(world().time().deltaTime * speed); }

void Animator::advance(float dt) {
    // Joints may appear a little after this component starts (a model builds its own).
    if (!bound_ && bindTries_ < 30) {
        // One try per step; after 30 failures the rig stays unbound.
        ++bindTries_;
        bound_ = bind();
        posed_ = false;
    }
    // Triggers and timers run before the bound_ test, so they are used up even without a rig. A
    // new trigger restarts a running motion.
    if (consumeTrigger("Stab")) stab_ = stabTime;
    if (consumeTrigger("Impact")) flinch_ = flinchTime;
    // Sampled before the timers drop, so a motion starts at 0. With stabTime 0.3 and 0.15 left,
    // the envelope is sin(pi / 2) = 1, the full thrust.
    const float stabbing = envelope(stab_, stabTime), flinching = envelope(flinch_, flinchTime);
    stab_ = std::max(0.0f, stab_ - dt);
    flinch_ = std::max(0.0f, flinch_ - dt);
    if (!bound_) return;

    const float pace = std::clamp(getFloat("speed"), 0.0f, 1.5f);
    // Capped at 1 so a long frame lands on the target instead of overshooting: from 0.125 s up,
    // the blend completes in one step.
    const float blend = std::min(1.0f, dt * 8.0f);
    air_ += ((getBool("inAir") ? 1.0f : 0.0f) - air_) * blend;
    sail_ += ((getBool("sailing") ? 1.0f : 0.0f) - sail_) * blend;
    const float walk = pace * (1.0f - air_) * (1.0f - sail_);
    // One step is pi radians, so strideRate 2.2 at pace 1 gives 2.2 half waves a second. Wrapping
    // at two pi leaves the sine unchanged.
    phase_ = std::fmod(phase_ + dt * strideRate * glm::pi<float>() * std::max(pace, 0.05f), glm::two_pi<float>());
    const float swing = std::sin(phase_);

    // Sailing: seated, legs forward, arms on the oars. In the air: legs tucked, arms up.
    const float legs = swing * legSwing * walk;
    const float tuck = 40.0f * air_ + 70.0f * sail_;
    const float arms = swing * armSwing * walk;
    const float raise = 60.0f * air_ + 45.0f * sail_;
    // A negative pitch swings a hanging limb towards +Z. Each arm moves against the leg on its
    // side.
    angles_[LegL] = -legs - tuck;
    angles_[LegR] = legs - tuck;
    angles_[ArmL] = arms - raise;
    angles_[ArmR] = -arms - raise - stabAngle * stabbing;
    angles_[Root] = -flinchAngle * flinching + 6.0f * walk;
    bob_ = std::abs(std::sin(phase_)) * bobHeight * walk;
    posed_ = false;
}

void Animator::pose() {
    if (posed_ || !bound_) return;
    posed_ = true;
    for (int p = 0; p < PartCount; ++p) {
        Rest& r = rest_[size_t(p)];
        SceneObject* o = r.object.get();
        if (!o) continue;
        // The pitch is multiplied on the right, so it turns about the joint's own x axis at rest.
        o->transform().setLocalRotation(r.rotation * pitch(angles_[size_t(p)]));
        o->transform().setLocalPosition(r.position + glm::vec3(0.0f, p == Root ? bob_ : 0.0f, 0.0f));
    }
}

void Animator::poseAll(World& world) {
    for (Animator* a : world.findComponents<Animator>()) a->pose();
}

} // namespace engine
