#pragma once
// Easing curves: map a tween's progress t in [0, 1] to the blend factor of its value.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; back and elastic curves leave
// [0, 1] in between.
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The curve's value at t; t outside [0, 1] is clamped.
float ease(Ease curve, float t);

} // namespace engine
