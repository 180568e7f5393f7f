/*
 * Checks the numeric helpers at the inputs where a plain cast or library call would differ:
 * halves, values beyond int32_t, NaN and signed zero.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/core/MathExtensions.h"

namespace M = game::MathExtensions;

TEST(MathExtensions, RoundTakesHalvesToEvenInDouble) {
    struct Case { double in; int32_t out; };
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5000001, 3}, {-2.5000001, -3}, {0.0, 0}, {7.0, 7},
        // Just below a half in double: a float-precision or add-half-and-floor rounding
        // would take it up.
        {0.49999999999999994, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(M::Round(c.in), c.out) << c.in;
    EXPECT_EQ(M::Round(2.5f), 2);   // floats widen, they do not take another path
}

// Casting a double outside the int32_t range is undefined in C++, so such values must be limited
// before the cast, and NaN needs a result of its own.
TEST(MathExtensions, RoundAndFloorSaturateInsteadOfOverflowing) {
    EXPECT_EQ(M::Round(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(M::Round(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(M::Round(std::numeric_limits<double>::quiet_NaN()), 0);
    // A cast truncates towards zero and would give 0 here.
    EXPECT_EQ(M::Floor(-0.5), -1);
    EXPECT_EQ(M::Floor(2.999), 2);
    EXPECT_EQ(M::Floor(-1e12), std::numeric_limits<int32_t>::min());
}

TEST(MathExtensions, SignOfZeroIsOneAndClampKeepsItsBounds) {
    EXPECT_EQ(M::Sign(0.0f), 1.0f);
    EXPECT_EQ(M::Sign(-0.0f), 1.0f);
    EXPECT_EQ(M::Sign(0), 1);
    EXPECT_EQ(M::Sign(-0.001f), -1.0f);
    EXPECT_EQ(M::Clamp(5, 1, 3), 3);
    EXPECT_EQ(M::Clamp(-5, 1, 3), 1);
    EXPECT_EQ(M::Clamp(2.5f, 1.0f, 3.0f), 2.5f);
    // The logarithm is to base 10.
    EXPECT_FLOAT_EQ(M::Log(1000.0f), 3.0f);
}
