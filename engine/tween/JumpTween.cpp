/*
 * Blends an object from where it stands when the tween begins to a fixed end, with vertical arcs
 * on top. begin() reads the start in the same space, local or world, that apply() writes.
 */
#include "engine/tween/JumpTween.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/SceneObject.h"

namespace engine {

JumpTween::JumpTween(SceneObject& object, const glm::vec3& end, float height, int count, float duration, bool local)
    : TypedTween<JumpTween>(&object, duration), object_(object), end_(end), height_(height),
      count_(std::max(1, count)), local_(local) {}

float JumpTween::arc(float t, float height, int count) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    // With count = 2, t = 0.25 gives f = 0.5, an apex, and t = 0.5 gives f = 0, a landing.
    const float u = t * static_cast<float>(count);
    const float f = u - std::floor(u);
    return height * 4.0f * f * (1.0f - f);  // a parabola through 0 and 1 with its top at 1/2
}

void JumpTween::begin() {
    start_ = local_ ? object_.transform().localPosition() : object_.transform().position();
}

void JumpTween::apply(float eased, bool) {
    glm::vec3 p = start_ * (1.0f - eased) + end_ * eased;  // exactly end_ at 1
    p.y += arc(eased, height_, count_);
    if (local_)
        object_.transform().setLocalPosition(p);
    else
        object_.transform().setPosition(p);
}

} // namespace engine
