/*
 * Covers the polygon operations on the ground plane, where world x and z become integer X and Y at
 * a million units to the world unit and heights are dropped. Besides conversion and measuring, it
 * checks how the results of boolean operations and offsets are reduced: some calls return the
 * whole set of pieces, holes included, while others keep only the largest piece. It also fixes the
 * edge rules that callers depend on, such as boundaries counting as inside, and compares the two
 * shortcuts around clipping, the containment test and the box clip, with real intersections.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/geometry/PolygonHelper.h"

using game::Polygon;
using game::PolygonHelper;
using game::Polygons;
using ClipperLib::IntPoint;

namespace {

constexpr ClipperLib::cInt U = 1000000;  // one world unit

// Axis-aligned rectangle in world units, counter-clockwise (X right, Y up) unless reversed.
Polygon rect(double x0, double y0, double x1, double y1, bool clockwise = false) {
    // The products are computed in double and then cut to integers, so the half-unit coordinates
    // used here come out exact.
    Polygon p = {IntPoint(ClipperLib::cInt(x0 * U), ClipperLib::cInt(y0 * U)),
                 IntPoint(ClipperLib::cInt(x1 * U), ClipperLib::cInt(y0 * U)),
                 IntPoint(ClipperLib::cInt(x1 * U), ClipperLib::cInt(y1 * U)),
                 IntPoint(ClipperLib::cInt(x0 * U), ClipperLib::cInt(y1 * U))};
    if (clockwise) std::reverse(p.begin(), p.end());
    return p;
}

float totalArea(const Polygons& ps) {
    float a = 0;
    // Area has no sign, so orientation supplies it: outer rings add and clockwise holes subtract.
    for (const auto& p : ps) a += ClipperLib::Orientation(p) ? PolygonHelper::Area(p) : -PolygonHelper::Area(p);
    return a;
}

} // namespace

TEST(PolygonHelperConvert, PointTruncatesTowardZeroAndIgnoresY) {
    // Values such as 1.9 units become 1 and -1.9 becomes -1, where flooring would give -2. The z
    // coordinate lands in Y, and the height has no effect.
    struct Case { glm::vec3 p; ClipperLib::cInt x, y; };
    const Case cases[] = {
        {{1.5f, 7.0f, -2.25f}, 1500000, -2250000},
        {{0.0000019f, 0, -0.0000019f}, 1, -1},
        {{-0.0000019f, 0, 0.0000019f}, -1, 1},
        {{0.0000009f, 0, -0.0000009f}, 0, 0},
        {{-123.456789f, 0, 0}, -123456787, 0},  // the float is -123.45678710...
    };
    for (const auto& c : cases) {
        const IntPoint ip = PolygonHelper::Point(c.p);
        EXPECT_EQ(ip.X, c.x) << c.p.x;
        EXPECT_EQ(ip.Y, c.y) << c.p.z;
    }
    const auto back = PolygonHelper::FromPolygon({IntPoint(1500000, -2250000)});
    ASSERT_EQ(back.size(), 1u);
    // The way back sets the height to 0, since the polygon never stored one.
    EXPECT_EQ(back[0], glm::vec3(1.5f, 0.0f, -2.25f));
}

TEST(PolygonHelperConvert, ToPolygonKeepsOrderAndNonFiniteInputStaysUsable) {
    const Polygon poly = PolygonHelper::ToPolygon({{0, 5, 0}, {2, 0, 0}, {2, 0, 1}});
    EXPECT_EQ(poly, (Polygon{{0, 0}, {2 * U, 0}, {2 * U, U}}));

    // Not finite ground positions, but Clipper must never be handed a value it throws on.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number becomes 0, a value Clipper accepts.
    EXPECT_EQ(PolygonHelper::Point({nan, 0, 0}).X, 0);
    // 1e30 is finite, but scaled by a million it is just as far beyond the integer range as
    // infinity.
    const Polygon wild = PolygonHelper::ToPolygon({{0, 0, 0}, {inf, 0, 0}, {inf, 0, -inf}, {1e30f, 0, 3}});
    EXPECT_GT(PolygonHelper::UnionP(wild, rect(0, 0, 1, 1)).size(), 0u);
    EXPECT_NO_THROW(PolygonHelper::Offset(wild, 1.0));
}

TEST(PolygonHelperMeasure, AreaIsUnsignedAndZeroForNoPolygon) {
    EXPECT_FLOAT_EQ(PolygonHelper::Area(rect(0, 0, 1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(PolygonHelper::Area(rect(0, 0, 1, 1, true)), 1.0f);
    EXPECT_FLOAT_EQ(PolygonHelper::Area(rect(-10, -5, 30, 5)), 400.0f);
    EXPECT_EQ(PolygonHelper::Area({}), 0.0f);
}

TEST(PolygonHelperMeasure, CenterHalvesTheBoundsTowardZero) {
    // The centre is the middle of the bounding box: x runs from -2 to 4 and y from 1 to 3, giving
    // (1, 2).
    EXPECT_EQ(PolygonHelper::Center(rect(-2, 1, 4, 3)), glm::vec2(1.0f, 2.0f));
    // X spans -3..0 integer units: -3 / 2 truncates to -1, where flooring would give -2.
    const Polygon p = {{-3, 0}, {0, 0}, {0, 3}};
    const glm::vec2 c = PolygonHelper::Center(p);
    EXPECT_FLOAT_EQ(c.x, -1e-6f);
    EXPECT_FLOAT_EQ(c.y, 1e-6f);
}

TEST(PolygonHelperMeasure, LargestKeepsTheLastOfEqualAreas) {
    EXPECT_FALSE(PolygonHelper::Largest({}).has_value());
    const Polygon a = rect(0, 0, 1, 1), b = rect(5, 5, 6, 6), big = rect(0, 0, 2, 2);
    // The two squares have equal areas and the later one wins, so the order of the input decides
    // ties.
    EXPECT_EQ(PolygonHelper::Largest({a, b}), b);
    EXPECT_EQ(PolygonHelper::Largest({big, a, b}), big);
    EXPECT_EQ(PolygonHelper::Largest({a, big, b}), big);
}

TEST(PolygonHelperBoolean, UnionOfOverlapsIsOnePolygonWithoutHoles) {
    // The operands run in opposite directions and still add up: 4 + 4 less the shared 1 gives 7.
    // The result is counter-clockwise.
    const Polygon u = PolygonHelper::UnionP(rect(0, 0, 2, 2), rect(1, 1, 3, 3, true));
    EXPECT_FLOAT_EQ(PolygonHelper::Area(u), 7.0f);
    EXPECT_TRUE(ClipperLib::Orientation(u));

    // A U-shape closed by a bar: Clipper gives an outer and a hole; the union fills the hole.
    const Polygon cup = {{0, 0}, {3 * U, 0}, {3 * U, 3 * U}, {2 * U, 3 * U},
                         {2 * U, 1 * U}, {1 * U, 1 * U}, {1 * U, 3 * U}, {0, 3 * U}};
    const Polygon bar = rect(0, 2, 3, 3);
    Polygons raw;
    ClipperLib::Clipper clipper;
    clipper.AddPath(cup, ClipperLib::ptSubject, true);
    clipper.AddPath(bar, ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctUnion, raw, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ASSERT_EQ(raw.size(), 2u);  // the fixture really has a hole
    const Polygon closed = PolygonHelper::UnionP(cup, bar);
    // 9 is the full square; with the hole left open it would be 8.
    EXPECT_FLOAT_EQ(PolygonHelper::Area(closed), 9.0f);
    // The point lies in the middle of the former hole.
    EXPECT_TRUE(PolygonHelper::IsInsideOf({1.5f, 0, 1.5f}, closed));
}

TEST(PolygonHelperBoolean, UnionOfSeparatePiecesReturnsTheLargest) {
    const Polygon small = rect(10, 10, 11, 11), large = rect(0, 0, 2, 2);
    // The small square is dropped, not added, whichever operand it is.
    EXPECT_FLOAT_EQ(PolygonHelper::Area(PolygonHelper::UnionP(small, large)), 4.0f);
    EXPECT_FLOAT_EQ(PolygonHelper::Area(PolygonHelper::UnionP(large, small)), 4.0f);
    // Touching at a single corner only.
    EXPECT_FLOAT_EQ(PolygonHelper::Area(PolygonHelper::UnionP(rect(0, 0, 1, 1), rect(1, 1, 3, 3))), 4.0f);
    EXPECT_TRUE(PolygonHelper::UnionP({}, {}).empty());
    // An empty operand leaves the other polygon as the result.
    EXPECT_FLOAT_EQ(PolygonHelper::Area(PolygonHelper::UnionP({}, small)), 1.0f);
}

TEST(PolygonHelperBoolean, AdditiveFoldsFirstToLast) {
    EXPECT_TRUE(PolygonHelper::Additive({}).empty());
    const Polygon one = rect(0, 0, 1, 1);
    // A single polygon comes back with the same vertices in the same order.
    EXPECT_EQ(PolygonHelper::Additive({one}), one);
    // Each rectangle overlaps the one before it, so every partial union is in one piece: the area
    // grows from 2 to 3 to 4.
    const Polygon chain = PolygonHelper::Additive({rect(0, 0, 2, 1), rect(1, 0, 3, 1), rect(2, 0, 4, 1, true)});
    EXPECT_FLOAT_EQ(PolygonHelper::Area(chain), 4.0f);
}

TEST(PolygonHelperBoolean, DifferenceAndIntersectionReturnWholeSets) {
    // A hole punched out: an outer and a clockwise hole.
    const Polygons ring = PolygonHelper::DifferenceP(rect(0, 0, 4, 4), rect(1, 1, 2, 2));
    ASSERT_EQ(ring.size(), 2u);
    // The outer ring is 16 and the hole 1. Unlike the union, the difference keeps the hole as a
    // polygon of its own.
    EXPECT_FLOAT_EQ(totalArea(ring), 15.0f);
    // Cut in two.
    const Polygons halves = PolygonHelper::DifferenceP(rect(0, 0, 5, 1), rect(2, -1, 3, 2));
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_FLOAT_EQ(PolygonHelper::Area(halves[0]) + PolygonHelper::Area(halves[1]), 4.0f);
    EXPECT_TRUE(PolygonHelper::DifferenceP(rect(1, 1, 2, 2), rect(0, 0, 4, 4)).empty());

    const Polygons both = PolygonHelper::IntersectP(rect(0, 0, 2, 2), rect(1, 1, 3, 3));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_FLOAT_EQ(PolygonHelper::Area(both[0]), 1.0f);
    EXPECT_TRUE(PolygonHelper::IntersectP(rect(0, 0, 1, 1), rect(5, 5, 6, 6)).empty());
}

TEST(PolygonHelperOffset, MitresCornersAndReportsNothingLeft) {
    struct Case { double delta; bool some; float area; };
    // A right angle's mitre (sqrt 2) is under the limit of 2, so corners stay square.
    const Case cases[] = {{0.5, true, 9.0f}, {-0.5, true, 1.0f}, {-0.999, true, 0.000004f}, {-1.5, false, 0}};
    for (const auto& c : cases) {
        // The square runs clockwise, yet a positive delta still grows it: a side of 2 becomes 3
        // with 0.5 and 1 with -0.5. At -0.999 a side of 0.002 is left, and at -1.5, more than half
        // the width, nothing is.
        const auto r = PolygonHelper::Offset(rect(0, 0, 2, 2, true), c.delta);
        ASSERT_EQ(r.has_value(), c.some) << c.delta;
        if (r) EXPECT_NEAR(PolygonHelper::Area(*r), c.area, 1e-4f) << c.delta;
    }
    // A sharp spike is cut back at twice the delta instead of reaching out far.
    const Polygon spike = {{0, 0}, {10 * U, U / 10}, {0, U / 5}};
    const auto grown = PolygonHelper::Offset(spike, 0.1);
    ASSERT_TRUE(grown.has_value());
    ClipperLib::cInt maxX = 0;
    for (const auto& p : *grown) maxX = std::max(maxX, p.X);
    // The limit is the tip at 10 plus 2 * 0.1, with 1000 integer units, or 0.001, allowed for
    // rounding.
    EXPECT_LE(maxX, 10 * U + U / 5 + 1000);
    EXPECT_FALSE(PolygonHelper::Offset({}, 1.0).has_value());
}

TEST(PolygonHelperOffset, AnOffsetThatFallsApartGivesItsLargestPiece) {
    // A big square with a small one above it, joined by a waist 0.2 wide: shrinking by 0.2
    // parts them, and Clipper lists the small piece first. Also upside down.
    const Polygon smallAbove = {{0, 0}, {4 * U, 0}, {4 * U, 4 * U}, {21 * U / 10, 4 * U}, {21 * U / 10, 5 * U},
                                {3 * U, 5 * U}, {3 * U, 7 * U}, {U, 7 * U}, {U, 5 * U}, {19 * U / 10, 5 * U},
                                {19 * U / 10, 4 * U}, {0, 4 * U}};
    Polygon smallBelow;
    // Mirroring the heights also reverses the direction, so the second shape runs clockwise.
    for (const auto& p : smallAbove) smallBelow.push_back({p.X, 7 * U - p.Y});
    for (const Polygon& shape : {smallAbove, smallBelow}) {
        const auto shrunk = PolygonHelper::Offset(shape, -0.2);
        ASSERT_TRUE(shrunk.has_value());
        // The big square loses 0.2 on every side, from 4 to 3.6. The small one would shrink from 2
        // to 1.6, an area of 2.56.
        EXPECT_NEAR(PolygonHelper::Area(*shrunk), 3.6f * 3.6f, 0.01f);
    }
}

TEST(PolygonHelperOffset, SimplifyKeepsTheLargestPiece) {
    // A bowtie of two unequal lobes crossing at (2, 1).
    const Polygon bowtie = {{0, 0}, {4 * U, 2 * U}, {4 * U, 0}, {0, 2 * U}};
    const Polygon big = {{0, 0}, {6 * U, 3 * U}, {6 * U, 0}, {0, U}};
    // The lobes are triangles of base 2 and height 2, so each has an area of 2 and the result
    // holds whichever is kept.
    EXPECT_FLOAT_EQ(PolygonHelper::Area(PolygonHelper::Simplify(bowtie)), 2.0f);
    const Polygon s = PolygonHelper::Simplify(big);
    // These edges cross at (1.5, 0.75). The right lobe is 3 * 4.5 / 2 = 6.75 and the left one
    // 0.75, so anything above 5 must be the right lobe.
    EXPECT_GT(PolygonHelper::Area(s), 5.0f);
    // Points on one line enclose nothing, and the result is an empty polygon.
    EXPECT_TRUE(PolygonHelper::Simplify({{0, 0}, {U, 0}, {2 * U, 0}}).empty());
}

TEST(PolygonHelperContainment, BoundaryCountsAsInside) {
    const Polygon sq = rect(0, 0, 1, 1);
    struct Case { glm::vec3 p; bool inside; };
    const Case cases[] = {
        {{0.5f, 9, 0.5f}, true}, {{0.5f, 0, 0}, true}, {{1, 0, 0.25f}, true}, {{1, 0, 1}, true},
        {{1.00001f, 0, 0.5f}, false}, {{-0.5f, 0, 0.5f}, false}};
    for (const auto& c : cases) EXPECT_EQ(PolygonHelper::IsInsideOf(c.p, sq), c.inside) << c.p.x << "," << c.p.z;
    // An empty polygon contains no point, not even the origin.
    EXPECT_FALSE(PolygonHelper::IsInsideOf({0, 0, 0}, {}));

    EXPECT_TRUE(PolygonHelper::Contains(rect(0, 0, 4, 4), rect(1, 1, 2, 2)));
    EXPECT_TRUE(PolygonHelper::Contains(rect(0, 0, 4, 4), rect(0, 0, 4, 2)));  // shares edges
    EXPECT_FALSE(PolygonHelper::Contains(rect(0, 0, 4, 4), rect(3, 3, 5, 5)));
    EXPECT_FALSE(PolygonHelper::Contains(rect(1, 1, 2, 2), rect(0, 0, 4, 4)));
}

TEST(PolygonHelperContainment, ClosestPointLiesOnTheNearestEdge) {
    const Polygon sq = rect(0, 0, 2, 2);
    struct Case { glm::vec3 p; glm::vec3 closest; };
    const Case cases[] = {
        {{2.3f, 5, 1.5f}, {2, 0, 1.5f}},  // beside an edge, at any height
        {{-1, 0, -1}, {0, 0, 0}},         // off a corner
        {{1, 0, 0.4f}, {1, 0, 0}},        // inside: the nearest edge too
        {{1.2f, 0, 2}, {1.2f, 0, 2}},     // on the boundary
    };
    // The answer is on the outline even for a point inside: (1, 0.4) goes to the bottom edge 0.4
    // away, not to itself. Off a corner, the nearest point is held to the edge's end.
    for (const auto& c : cases) {
        const glm::vec3 q = PolygonHelper::ClosestPoint(c.p, sq);
        EXPECT_NEAR(q.x, c.closest.x, 1e-5f) << c.p.x << "," << c.p.z;
        EXPECT_NEAR(q.z, c.closest.z, 1e-5f) << c.p.x << "," << c.p.z;
        EXPECT_EQ(q.y, 0.0f);
    }
    // Without an outline the point comes back unchanged, with its height, whereas the cases above
    // end at height 0.
    EXPECT_EQ(PolygonHelper::ClosestPoint({3, 1, 4}, {}), glm::vec3(3, 1, 4)) << "no polygon";
}

TEST(PolygonHelperContainment, IntersectsTestsOnlyTheFirstPolygonsVertices) {
    const Polygon wide = rect(0, 1, 3, 2), tall = rect(1, 0, 2, 3);  // a plus sign: edges cross
    // The bars overlap in the middle, but no corner of one lies in the other, so a test of corners
    // cannot see it.
    EXPECT_FALSE(PolygonHelper::Intersects(wide, tall));
    EXPECT_FALSE(PolygonHelper::Intersects(rect(0, 0, 1, 1), rect(2, 2, 3, 3)));
    // The corner (2, 2) of the first square lies in the second.
    EXPECT_TRUE(PolygonHelper::Intersects(rect(0, 0, 2, 2), rect(1, 1, 3, 3)));
    // Big around small: none of the big one's vertices is in the small one, but the reverse holds.
    EXPECT_FALSE(PolygonHelper::Intersects(rect(0, 0, 4, 4), rect(1, 1, 2, 2)));
    // The result depends on the order of the arguments, so a caller that wants any overlap of
    // nested polygons has to ask both ways round.
    EXPECT_TRUE(PolygonHelper::Intersects(rect(1, 1, 2, 2), rect(0, 0, 4, 4)));
}

TEST(PolygonHelperContainment, LiesWithinOnlyWhenTheIntersectionIsTheInnerPolygonItself) {
    const Polygon outer = rect(0, 0, 10, 10);
    // An L-shaped outer whose notch reaches into the box of an inner square without its corners.
    const Polygon ell = {IntPoint(0, 0), IntPoint(10 * U, 0), IntPoint(10 * U, 10 * U), IntPoint(5 * U, 10 * U),
                         IntPoint(5 * U, 5 * U), IntPoint(0, 5 * U)};
    const Polygon bowTie = {IntPoint(2 * U, 2 * U), IntPoint(4 * U, 4 * U), IntPoint(4 * U, 2 * U), IntPoint(2 * U, 4 * U)};
    // The path goes along an edge to (4, 2) and back to (3, 2) before it turns up.
    const Polygon backtrack = {IntPoint(2 * U, 2 * U), IntPoint(4 * U, 2 * U), IntPoint(3 * U, 2 * U),
                               IntPoint(3 * U, 4 * U)};
    Polygon repeated = rect(2, 2, 4, 4);
    // Doubles the corner (4, 2), which changes the vertex list but not the shape.
    repeated.insert(repeated.begin() + 1, repeated[1]);
    struct Case {
        const char* name;
        Polygon inner, outer;
        bool within;
    } cases[] = {
        {"well inside", rect(2, 2, 4, 4), outer, true},
        {"clockwise inside", rect(2, 2, 4, 4, true), outer, true},
        {"touching the edge", rect(0, 2, 4, 4), outer, false},
        {"crossing the edge", rect(8, 2, 12, 4), outer, false},
        {"outside", rect(12, 2, 14, 4), outer, false},
        {"around it", rect(-1, -1, 11, 11), outer, false},
        {"the notch's corner in its box", rect(4, 4, 7, 7), ell, false},
        {"crossing itself", bowTie, outer, false},
        {"doubling back on an edge", backtrack, outer, false},
        {"a repeated corner", repeated, outer, false},
        {"too few corners", Polygon{IntPoint(U, U), IntPoint(2 * U, U)}, outer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolygonHelper::LiesWithin(c.inner, c.outer), c.within);
        // A false answer makes no claim about the intersection, so only the true cases are
        // compared with it.
        if (!c.within) continue;
        const auto part = PolygonHelper::Largest(PolygonHelper::IntersectP(c.inner, c.outer));
        ASSERT_TRUE(part);
        // Compared exactly: when the answer is true, clipping must not change the area at all.
        EXPECT_EQ(PolygonHelper::Area(*part), PolygonHelper::Area(c.inner));
    }
}

TEST(PolygonHelperBoolean, ClipToBoxKeepsWhatLiesInTheBox) {
    const IntPoint lo(0, 0), hi(2 * U, 2 * U);
    struct Case {
        const char* name;
        Polygon poly;
        float area;
    };
    // A U shape whose arms leave the box: one piece with a zero-width seam along the top.
    const Polygon u = {{-U, -U}, {3 * U, -U}, {3 * U, 3 * U}, {U + U / 2, 3 * U},
                       {U + U / 2, U}, {U / 2, U}, {U / 2, 3 * U}, {-U, 3 * U}};
    // The expected areas count only what is in the 2 x 2 box. The rectangle across a side keeps x
    // from 1 to 2, so 1 * 0.5; the U keeps 4 less the 1 x 1 part of its gap that is in the box.
    const Case cases[] = {
        {"inside", rect(0.5, 0.5, 1.5, 1.5), 1.0f},
        {"across a side", rect(1, 1, 3, 1.5), 0.5f},
        {"over the whole box", rect(-1, -1, 3, 3), 4.0f},
        {"outside", rect(3, 3, 4, 4), 0.0f},
        {"clockwise", rect(1, 1, 3, 3, true), 1.0f},
        {"concave", u, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Polygon out = PolygonHelper::ClipToBox(c.poly, lo, hi);
        // Clipper's area is signed and in square integer units, so the sign is dropped for the
        // clockwise case and the scale divided out twice. A zero-width seam adds nothing to it.
        EXPECT_NEAR(std::abs(ClipperLib::Area(out)) / double(U) / double(U), c.area, 1e-6);
        for (const IntPoint& p : out) {
            // Points on the box's border are allowed. An empty result has no points to check, and
            // its area is 0.
            EXPECT_TRUE(p.X >= lo.X && p.X <= hi.X && p.Y >= lo.Y && p.Y <= hi.Y);
        }
        // What Clipper makes of it is the box's part of the polygon.
        const Polygons clipped = PolygonHelper::IntersectP(c.poly, rect(0, 0, 2, 2));
        // Checks the table against Clipper's own intersection with the same box, summing the
        // pieces because that call returns a set.
        EXPECT_NEAR(totalArea(clipped), c.area, 1e-5f);
    }
}
