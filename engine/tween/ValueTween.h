#pragma once
// A tween of one value reached through a getter and a setter: the base of every property
// tween (transform, colour, alpha, anchored position). Defined for float, glm::vec2,
// glm::vec3, glm::vec4 (blended linearly) and glm::quat (the shortest arc).
#include <functional>
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/TypedTween.h"

namespace engine {

template <class T>
class ValueTween : public TypedTween<ValueTween<T>> {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // The getter and setter are only called while the target exists.
    ValueTween(Tracked* target, Getter getter, Setter setter, const T& end, float duration);

    // Starts from `from` instead of the current value; the value is set at once, so that it
    // holds during the delay too.
    ValueTween& setFrom(const T& from);
    // The end value is an offset from the start value (a rotation applied after it, for
    // quaternions).
    ValueTween& setRelative(bool relative = true);

    const T& startValue() const { return start_; }
    const T& endValue() const { return end_; }

protected:
    void begin() override;
    void apply(float eased, bool forward) override;

private:
    Getter get_;
    Setter set_;
    T endGiven_;
    T start_{};
    T end_{};
    std::optional<T> from_;
    bool relative_ = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<glm::vec2>;
extern template class ValueTween<glm::vec3>;
extern template class ValueTween<glm::vec4>;
extern template class ValueTween<glm::quat>;

} // namespace engine
