/*
 * Wraps base-10 logarithm and power, and turns doubles into 32-bit integers by settling the whole
 * number in double first and narrowing it through toInt32 last.
 */
#include "game/core/MathExtensions.h"

#include <cmath>
#include <limits>

namespace game::MathExtensions {

namespace {
// A float-to-int cast outside the range is undefined; clamp first.
int32_t toInt32(double whole) {
    // NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(whole)) return 0;
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}
} // namespace

float Log(float n) { return std::log10(n); }
float Pow(float n, float p) { return std::pow(n, p); }

int32_t Round(double n) {
    // For -2.5, below is -3 and fraction 0.5; -3 is odd, so the result is -2.
    const double below = std::floor(n);
    const double fraction = n - below;
    double whole;
    if (fraction < 0.5) whole = below;
    else if (fraction > 0.5) whole = below + 1.0;
    else whole = std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return toInt32(whole);
}

int32_t Floor(double n) { return toInt32(std::floor(n)); }

} // namespace game::MathExtensions
