/*
 * Turns numbers into display text by rounding to a whole number first, so the formats share one
 * rounding and range rule.
 */
#include "engine/canvas/TextFormat.h"

#include <cmath>

namespace engine {

namespace {
// Whole number, halves away from zero; "-0" never shows.
long long whole(double v) {
    // NaN and infinities show as 0.
    if (!std::isfinite(v)) return 0;
    const double r = std::round(v);
    // Clamped before the cast, which is undefined for values outside the range of long long.
    if (r > 9.0e18) return 9000000000000000000LL;
    if (r < -9.0e18) return -9000000000000000000LL;
    return static_cast<long long>(r);
}
} // namespace

std::string TextFormat::F0(double value) { return std::to_string(whole(value)); }

std::string TextFormat::N0(double value) {
    const long long n = whole(value);
    std::string digits = std::to_string(n < 0 ? -(n + 1) + 1ULL : static_cast<unsigned long long>(n));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string TextFormat::P0(double share) { return N0(share * 100.0) + "%"; }

} // namespace engine
