/*
 * Checks uniform and weighted random picks. RandomPick draws from the global generator, which the
 * fixture seeds so that the counts repeat; PickIndex takes the draw as an argument, so the walk
 * over the frequencies can be tested at exact values. Errors arrive as RandomPickError and are
 * compared by their text.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "game/core/RandomExtensions.h"

namespace R = game::RandomExtensions;
using engine::Random;

namespace {

// With this seed the generator's first value() is exactly 0, so the first float range
// draw is its lower end.
constexpr int32_t SeedDrawingZero = 3351175;

class RandomExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { Random::global().setSeed(11); }
    // The generator outlives the fixture, so this keeps later tests from depending on how many
    // draws were made here.
    void TearDown() override { Random::global().setSeed(0); }
};

std::string failureOf(auto&& call) {
    try {
        call();
    } catch (const game::RandomPickError& e) {
        return e.what();
    }
    // A call that fails to throw shows up as a mismatch with the expected message. Other exception
    // types pass through and fail the test.
    return "no failure";
}

} // namespace

TEST_F(RandomExtensionsTest, PlainPickCoversEveryIndexAndGivesEmptyForNone) {
    const std::array<int, 3> choices{7, 8, 9};
    std::array<int, 3> seen{};
    // Subtracting 7 turns the picked value into its index. About 1000 hits are expected for each,
    // so 800 leaves ample room.
    for (int i = 0; i < 3000; ++i) ++seen[static_cast<std::size_t>(R::RandomPick(choices) - 7)];
    for (int n : seen) EXPECT_GT(n, 800);

    // An empty list gives a default value here, whereas the weighted form throws for it.
    EXPECT_EQ(R::RandomPick(std::vector<glm::vec3>{}), glm::vec3(0.0f));
    EXPECT_EQ(R::RandomPick(std::vector<std::string>{}), "");
}

TEST_F(RandomExtensionsTest, WeightedPickFollowsTheFrequencies) {
    int a = 0, b = 0;
    // The frequencies need not add up to 1: with 1 and 3, a quarter of the draws go to 'a'.
    for (int i = 0; i < 40000; ++i) (R::RandomPick({'a', 'b'}, {1.0f, 3.0f}) == 'a' ? a : b)++;
    EXPECT_NEAR(static_cast<double>(b) / a, 3.0, 0.15);

    // A zero frequency is never drawn, wherever it stands.
    const std::vector<int> choices{1, 2, 3};
    for (int i = 0; i < 2000; ++i) ASSERT_NE(R::RandomPick(choices, {0.0f, 1.0f, 0.0f}), 1);
}

TEST_F(RandomExtensionsTest, WalkStopsWhereTheRunningSumReachesTheDraw) {
    const std::array<float, 3> f{1.0f, 0.0f, 3.0f};
    struct Case { float r; std::size_t index; };
    // The running sums are 1, 1 and 4. A draw of 1 already stops at index 0; 1.0001 passes index
    // 1, whose sum is still 1, and stops at index 2.
    const Case cases[] = {{0.5f, 0}, {1.0f, 0}, {1.0001f, 2}, {4.0f, 2}};
    for (const Case& c : cases) EXPECT_EQ(R::PickIndex(3, f, c.r), c.index) << c.r;
}

TEST_F(RandomExtensionsTest, DrawOfExactlyZeroPicksTheFirstPositiveFrequency) {
    // The bare walk stops before the first choice at r = 0 and used to fail.
    engine::LogCapture log;
    EXPECT_EQ(R::PickIndex(3, std::array{0.0f, 0.0f, 2.0f}, 0.0f), 2u);
    EXPECT_EQ(R::PickIndex(2, std::array{0.9f, 0.1f}, 0.0f), 0u);

    // Through the generator: a booster's multiplier pick on a draw of 0.
    Random::global().setSeed(SeedDrawingZero);
    // Tests the seed on a separate generator, so the global one still has its first draw to give.
    ASSERT_EQ(Random(SeedDrawingZero).value(), 0.0f);
    EXPECT_EQ(R::RandomPick({2, 3}, {0.0f, 0.1f}), 3);
    EXPECT_FALSE(log.contains("RandomPick inconsistency"));
}

TEST_F(RandomExtensionsTest, FailuresCarryTheirMessages) {
    const std::vector<int> two{1, 2};
    const std::vector<int> none;
    EXPECT_EQ(failureOf([&] { R::RandomPick(two, {1.0f}); }), "unmatched item/frequency pairs.");
    // Empty lists are refused although their sizes match.
    EXPECT_EQ(failureOf([&] { R::RandomPick(none, {}); }), "unmatched item/frequency pairs.");
    EXPECT_EQ(failureOf([&] { R::RandomPick(two, {}); }), "unmatched item/frequency pairs.");
    EXPECT_EQ(failureOf([&] { R::RandomPick(two, {0.0f, 0.0f}); }), "RandomPick: all frequencies are 0.");
    // The total is 1 here, so checking the sum alone would let the negative value through.
    EXPECT_EQ(failureOf([&] { R::RandomPick(two, {-1.0f, 2.0f}); }),
              "RandomPick: frequencies must be finite and not negative.");
}

TEST_F(RandomExtensionsTest, DrawAboveTheTotalLogsTheInconsistency) {
    engine::LogCapture log;
    // The frequencies add up to 4, so a draw of 4.5 runs off the end. The message gives the draw,
    // the total and the index reached, which is the number of choices.
    EXPECT_EQ(failureOf([] { R::PickIndex(2, std::array{1.0f, 3.0f}, 4.5f); }),
              "RandomPick inconsistency: 4.5/4 -> 2");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "RandomPick inconsistency: 4.5/4 -> 2");
}
