/*
 * Checks that Map and Filter give lazy sequences that can be chained, and that Reduce folds a
 * sequence into one value from a given start. Call counters and an endless input show when
 * elements are read.
 */
#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <vector>

#include "game/core/Morphisms.h"

namespace Mo = game::Morphisms;

TEST(Morphisms, MapAndFilterRunOnlyAsTheResultIsRead) {
    const std::vector<int> numbers{1, 2, 3, 4, 5, 6};
    int mapped = 0, tested = 0;
    auto squares = Mo::Map(numbers, [&](int n) { ++mapped; return n * n; });
    auto evens = Mo::Filter(squares, [&](int n) { ++tested; return n % 2 == 0; });
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(tested, 0);

    auto it = evens.begin();
    EXPECT_EQ(*it, 4);
    // 1 is squared and rejected, then 4 is accepted, which makes two tests.
    EXPECT_EQ(tested, 2);   // stopped at the first match, the rest untouched

    // An endless sequence only works if nothing is read ahead.
    auto odd = Mo::Filter(std::views::iota(0), [](int n) { return n % 2 == 1; });
    std::vector<int> firstThree;
    for (int n : odd | std::views::take(3)) firstThree.push_back(n);
    EXPECT_EQ(firstThree, (std::vector<int>{1, 3, 5}));
}

TEST(Morphisms, MapKeepsATemporarySequenceAlive) {
    // The vector would die at the end of this statement, before Reduce reads it, so the result has
    // to own it. The lengths add up to 1 + 3 + 2 = 6.
    auto lengths = Mo::Map(std::vector<std::string>{"a", "bbb", "cc"},
                           [](const std::string& s) { return s.size(); });
    EXPECT_EQ(Mo::Reduce(lengths, std::size_t{0}, [](std::size_t a, std::size_t b) { return a + b; }), 6u);
}

TEST(Morphisms, ReduceFoldsFromTheLeft) {
    const std::vector<std::string> parts{"a", "b", "c"};
    EXPECT_EQ(Mo::Reduce(parts, std::string(">"), [](std::string acc, const std::string& p) { return acc + p; }),
              ">abc");
    // Subtraction tells a left fold from a right one: ((10 - 1) - 2) - 3.
    EXPECT_EQ(Mo::Reduce(std::vector{1, 2, 3}, 10, [](int acc, int n) { return acc - n; }), 4);
    // With nothing to fold, the start value comes back unchanged.
    EXPECT_EQ(Mo::Reduce(std::vector<int>{}, 7, [](int acc, int n) { return acc + n; }), 7);
}
