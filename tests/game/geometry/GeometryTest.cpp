/*
 * Pins down the ground-plane line helpers: which side of a directed segment a point lies on,
 * whether two segments cross, and where their infinite lines meet. Only x and z decide the
 * answers; heights may differ freely. The side test's tie rule, by which a point on the line
 * counts as +1, accounts for the uneven results for touching segments in the crossing table.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/geometry/Geometry.h"

using game::Geometry;
using game::LineSegment;

TEST(Geometry, DirectionNeverGivesZero) {
    const glm::vec3 a(0, 0, 0), b(1, 0, 0);
    EXPECT_EQ(Geometry::Direction(a, b, {2, 0, 0}), 1);    // straight on: 0 counts as +1
    EXPECT_EQ(Geometry::Direction(a, b, {2, 0, -1}), 1);   // clockwise, X right and Z up
    EXPECT_EQ(Geometry::Direction(a, b, {2, 0, 1}), -1);   // counter-clockwise
    EXPECT_EQ(Geometry::Direction(a, a, a), 1);
}

TEST(Geometry, IntersectsCases) {
    struct Case { std::string name; LineSegment s, p; bool crosses; };
    // In the counter-clockwise turn the shared point (1, 0, 0) lies on the first segment's line
    // and gives +1, while (1, 0, 1) gives -1, so the second segment straddles the first. In the
    // clockwise turn both ends give +1.
    const Case cases[] = {
        {"X", {{0, 0, 0}, {2, 0, 2}}, {{0, 0, 2}, {2, 0, 0}}, true},
        {"XWithHeights", {{0, 5, 0}, {2, -3, 2}}, {{0, 1, 2}, {2, 9, 0}}, true},
        {"ZeroLengthP", {{0, 0, 0}, {2, 0, 2}}, {{1, 0, 1}, {1, 0, 1}}, false},
        {"Apart", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 2}}, false},
        {"Parallel", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}, false},
        // Consecutive segments of one path: only a counter-clockwise turn reports a crossing.
        {"TurnCounterClockwise", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 1}}, true},
        {"TurnClockwise", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, -1}}, false},
        {"Straight", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, false},
        {"TShapeTouch", {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 0, 1}}, true},
        {"Overlapping", {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Geometry::Intersects(c.s, c.p), c.crosses) << c.name;
}

TEST(Geometry, IntersectionPointOfTheInfiniteLines) {
    const auto x = Geometry::IntersectionPoint({{0, 3, 0}, {2, 3, 2}}, {{0, 1, 2}, {2, 1, 0}});
    ASSERT_TRUE(x.has_value());
    // The segments lie at heights 3 and 1, yet the result is on the ground at y = 0.
    EXPECT_EQ(*x, glm::vec3(1, 0, 1));
    // Beyond both segments' ends.
    const auto far = Geometry::IntersectionPoint({{0, 0, 0}, {1, 0, 0}}, {{5, 0, 1}, {5, 0, 2}});
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(*far, glm::vec3(5, 0, 0));
    // Parallel lines have no meeting point, and two pieces of one line give no value either.
    EXPECT_FALSE(Geometry::IntersectionPoint({{0, 0, 0}, {1, 0, 1}}, {{0, 0, 1}, {2, 0, 3}}).has_value());
    EXPECT_FALSE(Geometry::IntersectionPoint({{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}).has_value());
}
