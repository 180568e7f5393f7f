/*
 * Captures a start value in begin and writes a blend of start and end through the setter in each
 * apply. The overloads of blend and offset for glm::quat are preferred to the templates, so
 * rotations follow an arc while other types blend linearly.
 */
#include "engine/tween/ValueTween.h"

#include <cmath>

namespace engine {
namespace {

// a·(1 − t) + b·t rather than a + (b − a)·t: it gives b exactly at t = 1.
template <class T> T blend(const T& a, const T& b, float t) { return a * (1.0f - t) + b * t; }

glm::quat blend(const glm::quat& a, const glm::quat& b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    glm::quat to = b;
    float c = glm::dot(a, b);
    if (c < 0.0f) {  // the other cover of the same rotation is the shorter way
        to = -b;
        c = -c;
    }
    // Near zero angle the division by sin(angle) below would break down, so nearly equal
    // rotations, with acos(c) under about 0.014 radians, blend linearly and are normalized.
    if (c > 0.9999f) return glm::normalize(a * (1.0f - t) + to * t);
    // Also extrapolates for overshooting curves (t outside [0, 1]).
    const float angle = std::acos(c);
    return (a * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) / std::sin(angle);
}

template <class T> T offset(const T& start, const T& delta) { return start + delta; }
glm::quat offset(const glm::quat& start, const glm::quat& delta) { return start * delta; }

} // namespace

template <class T>
ValueTween<T>::ValueTween(Tracked* target, Getter getter, Setter setter, const T& end, float duration)
    : TypedTween<ValueTween<T>>(target, duration), get_(std::move(getter)), set_(std::move(setter)),
      endGiven_(end), end_(end) {}

template <class T>
ValueTween<T>& ValueTween<T>::setFrom(const T& from) {
    // Kept for begin as well, which would otherwise read whatever value the delay left.
    from_ = from;
    if (!this->targetGone() && set_) set_(from);
    return *this;
}

template <class T>
ValueTween<T>& ValueTween<T>::setRelative(bool relative) {
    relative_ = relative;
    return *this;
}

template <class T>
void ValueTween<T>::begin() {
    start_ = from_ ? *from_ : (get_ ? get_() : T{});
    // endGiven_ stays untouched: from 3, a relative 2 ends at 5.
    end_ = relative_ ? offset(start_, endGiven_) : endGiven_;
}

template <class T>
void ValueTween<T>::apply(float eased, bool) {
    if (set_) set_(blend(start_, end_, eased));
}

// The member definitions are visible only here, so a further T needs its own line.
template class ValueTween<float>;
template class ValueTween<glm::vec2>;
template class ValueTween<glm::vec3>;
template class ValueTween<glm::vec4>;
template class ValueTween<glm::quat>;

} // namespace engine
