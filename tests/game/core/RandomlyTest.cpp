/*
 * Checks the chance, enum and sign helpers that draw from the global generator. Fixed seeds give
 * the exact end values or make the counts repeatable, and TearDown reseeds for later tests.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/runtime/Random.h"
#include "game/core/Randomly.h"

using engine::Random;

namespace {

// Seeds whose first value() is exactly 0 and exactly 1.
constexpr int32_t SeedDrawingZero = 3351175;
// A draw can be exactly 1, so a strict comparison with a probability of 1 can fail.
constexpr int32_t SeedDrawingOne = 7597963;

class RandomlyTest : public ::testing::Test {
protected:
    void TearDown() override { Random::global().setSeed(0); }
};

// The values must run from 0 without gaps, as they serve as indexes into `seen`.
enum class Pick { First, Second, Third };

} // namespace

TEST_F(RandomlyTest, MaybeAtItsEnds) {
    ASSERT_EQ(Random(SeedDrawingZero).value(), 0.0f);
    ASSERT_EQ(Random(SeedDrawingOne).value(), 1.0f);
    Random::global().setSeed(SeedDrawingZero);
    EXPECT_FALSE(game::Randomly::Maybe(0.0f));     // 0 < 0 fails even for a draw of 0
    // The call above used up the draw of 0, so the seed is set again.
    Random::global().setSeed(SeedDrawingZero);
    EXPECT_TRUE(game::Randomly::Maybe(0.0001f));

    Random::global().setSeed(SeedDrawingOne);
    EXPECT_FALSE(game::Randomly::Maybe(1.0f));     // the one draw Maybe(1) misses
    Random::global().setSeed(SeedDrawingOne);
    EXPECT_FALSE(game::Randomly::Maybe(5.0f));     // p is clamped to 1

    Random::global().setSeed(3);
    int hits = 0;
    for (int i = 0; i < 10000; ++i) hits += game::Randomly::Maybe(0.25f);
    // 10000 draws at 0.25 give 2500 on average.
    EXPECT_NEAR(hits, 2500, 200);
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(game::Randomly::Maybe(-2.0f));
}

TEST_F(RandomlyTest, EnumAndSignCoverTheirValues) {
    Random::global().setSeed(5);
    std::array<int, 3> seen{};
    int negative = 0;
    for (int i = 0; i < 3000; ++i) {
        // The number of values is passed in because the language cannot count enumerators.
        ++seen[static_cast<std::size_t>(game::Randomly::Enum<Pick, 3>())];
        const int s = game::Randomly::sign();
        ASSERT_TRUE(s == 1 || s == -1);
        negative += s < 0;
    }
    for (int n : seen) EXPECT_GT(n, 850);
    EXPECT_NEAR(negative, 1500, 150);
}
