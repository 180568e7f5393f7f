/*
 * Exercises a ring of values that has a current node, which insertion, removal, searching and
 * range-for all work from. Iterating is not a neutral read: it moves that same current node, and a
 * walk that ends normally does so where a value equal to its first element turns up. The order of
 * calls within a test therefore matters, since each check starts where the previous call left the
 * ring.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/geometry/Loop.h"
#include "game/geometry/PolygonHelper.h"

using game::Loop;

namespace {

// Takes the loop by non-const reference because range-for moves its current node.
template <typename T>
std::vector<T> enumerate(Loop<T>& loop) {
    std::vector<T> out;
    for (const T& e : loop) out.push_back(e);
    return out;
}

// The ring as it stands, from the current node, without enumeration's early stop.
std::string ring(Loop<char>& loop) {
    std::string s(1, loop.Head());
    for (int i = 1; i < loop.length(); ++i) s += loop.Next();
    // The loop above makes length - 1 moves, so one more brings the current node back to where it
    // was.
    loop.Next();
    return s;
}

} // namespace

TEST(Loop, BuiltFromASequenceStartsAtItsLastElement) {
    Loop<char> loop(std::string("ABCD"));
    EXPECT_EQ(loop.length(), 4);
    EXPECT_EQ(loop.Head(), 'D');
    EXPECT_EQ(enumerate(loop), (std::vector<char>{'D', 'A', 'B', 'C'}));
    EXPECT_EQ(loop.Head(), 'D');

    loop.Insert('E');
    EXPECT_EQ(loop.Head(), 'E');
    EXPECT_EQ(loop.length(), 5);
    EXPECT_EQ(ring(loop), "EABCD");

    // Removal takes the node after the current one, which stays put: with E current in EABCD, A
    // goes.
    EXPECT_EQ(loop.Remove(), 'A');
    EXPECT_EQ(loop.Head(), 'E');
    EXPECT_EQ(ring(loop), "EBCD");

    // The range goes in after E in its own order and its last element becomes current, giving E,
    // X, Y, B, C, D read from E.
    loop.InsertRange(std::string("XY"));
    EXPECT_EQ(loop.Head(), 'Y');
    EXPECT_EQ(ring(loop), "YBCDEX");
}

TEST(Loop, SingleNodePointsAtItselfAndIsNeverRemoved) {
    Loop<int> loop(7);
    EXPECT_EQ(loop.Next(), 7);
    // The last node's value is returned but the node stays, so a ring is never empty; building one
    // from an empty sequence throws for the same reason.
    EXPECT_EQ(loop.Remove(), 7);
    EXPECT_EQ(loop.length(), 1);
    EXPECT_EQ(enumerate(loop), std::vector<int>{7});

    Loop<int> two{1, 2};
    EXPECT_EQ(two.Remove(), 1);
    EXPECT_EQ(two.length(), 1);
    EXPECT_EQ(two.Next(), 2);
    EXPECT_THROW(Loop<int>(std::vector<int>{}), std::invalid_argument);
}

TEST(Loop, IterateToWalksAtMostTwiceRoundPlusOne) {
    Loop<char> loop(std::string("ABCD"));
    EXPECT_TRUE(loop.IterateTo('D'));  // already there: no move
    EXPECT_EQ(loop.Head(), 'D');
    EXPECT_TRUE(loop.IterateTo('B'));
    EXPECT_EQ(loop.Head(), 'B');
    // 9 moves on a ring of 4 end one step on.
    EXPECT_FALSE(loop.IterateTo('Z'));
    EXPECT_EQ(loop.Head(), 'C');
}

TEST(Loop, EnumerationStopsAtADuplicateOfItsFirstElement) {
    // Positions compare exactly; the duplicate of the last point ends the walk early.
    const glm::vec3 a(0, 0, 0), b(1, 0, 0), d(1, 0, 1);
    Loop<glm::vec3> loop(std::vector<glm::vec3>{a, d, b, d});
    // The last d is current, so the walk yields d and a, then meets the d at index 1 and takes it
    // for the start. b is never reached.
    EXPECT_EQ(enumerate(loop), (std::vector<glm::vec3>{d, a}));
    EXPECT_EQ(loop.Next(), b);  // the walk stopped on the first d

    // As a territory does: the polygon starts with the list's last point.
    Loop<glm::vec3> square(std::vector<glm::vec3>{a, b, d, {0, 0, 1}});
    EXPECT_EQ(game::PolygonHelper::ToPolygon(square),
              (game::Polygon{{0, 1000000}, {0, 0}, {1000000, 0}, {1000000, 1000000}}));
    EXPECT_EQ(square.Head(), glm::vec3(0, 0, 1));
    const glm::vec3 near(0, 0, 1.0000001f);
    // The next float above 1 already fails to match: searching has no tolerance.
    EXPECT_FALSE(square.IterateTo(near));
}

TEST(Loop, StoppingAnEnumerationEarlyLeavesTheCurrentNodeThere) {
    Loop<int> loop{1, 2, 3, 4};
    for (int e : loop)
        if (e == 2) break;
    // The walk went 4, 1, 2, and the break left the ring at 2 instead of bringing it back to 4.
    EXPECT_EQ(loop.Head(), 2);
}

TEST(Loop, CopiesAreIndependentAndKeepTheCurrentNode) {
    Loop<int> loop{1, 2, 3};
    loop.Next();
    Loop<int> copy = loop;
    EXPECT_EQ(copy.Head(), 1);
    // The copy is 1, 2, 3 with 1 current, so 9 lands between 1 and 2 and becomes current. The
    // original must not notice.
    copy.Insert(9);
    EXPECT_EQ(copy.length(), 4);
    EXPECT_EQ(loop.length(), 3);
    EXPECT_EQ(enumerate(loop), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(enumerate(copy), (std::vector<int>{9, 2, 3, 1}));
    loop = copy;
    EXPECT_EQ(loop.Head(), 9);
    Loop<int> moved = std::move(copy);
    EXPECT_EQ(moved.length(), 4);
}
