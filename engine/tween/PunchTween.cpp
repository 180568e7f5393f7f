/*
 * Adds a fading sine of the punch to a local position, scale or rotation. The start value is read
 * once in begin(), and each apply() works from it rather than from the current value, so offsets
 * do not pile up.
 */
#include "engine/tween/PunchTween.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/SceneObject.h"

namespace engine {

PunchTween::PunchTween(SceneObject& object, Property property, const glm::vec3& punch, float duration, int vibrato,
                       float elasticity)
    : TypedTween<PunchTween>(&object, duration), object_(object), property_(property), punch_(punch),
      vibrato_(std::max(1, vibrato)), elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {}

float PunchTween::wave(float t, int vibrato, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    constexpr float kTwoPi = 6.28318530718f;
    // One full sine cycle per vibrato. With vibrato 1 and elasticity 0.5, t = 0.25 gives 1 * 0.75
    // = 0.75 and t = 0.75 gives -0.5 * 0.25 = -0.125.
    float s = std::sin(kTwoPi * static_cast<float>(std::max(1, vibrato)) * t);
    if (s < 0.0f) s *= elasticity;
    return s * (1.0f - t);
}

void PunchTween::begin() {
    Transform& tr = object_.transform();
    if (property_ == Property::Rotation)
        startRotation_ = tr.localRotation();
    else
        startVector_ = property_ == Property::Position ? tr.localPosition() : tr.localScale();
}

void PunchTween::apply(float eased, bool) {
    Transform& tr = object_.transform();
    const float w = wave(eased, vibrato_, elasticity_);
    switch (property_) {
    case Property::Position: tr.setLocalPosition(w == 0.0f ? startVector_ : startVector_ + punch_ * w); break;
    case Property::Scale: tr.setLocalScale(w == 0.0f ? startVector_ : startVector_ + punch_ * w); break;
    case Property::Rotation:
        // The offset is multiplied on the right, so it turns about the object's own starting axes.
        tr.setLocalRotation(w == 0.0f ? startRotation_ : startRotation_ * eulerToQuat(punch_ * w));
        break;
    }
}

} // namespace engine
