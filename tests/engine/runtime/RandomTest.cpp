/*
 * Checks that equal seeds give equal bits, and where the ranges end: value() stays within 0 and 1,
 * while range(2, 5) gives 2 to 4.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Random.h"

using engine::Random;

TEST(Random, SameSeedSameSequenceAndRangesHoldTheirEnds) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.nextBits(), b.nextBits());

    Random r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const int n = r.range(2, 5);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 5);
        sawLow |= n == 2;
        sawHigh |= n == 4;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.range(3, 3), 3);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(r.range(5, 1), 5);
}
