/*
 * Triangulates outlines and judges the result by its properties, not by an exact list of
 * triangles, so a different but valid split still passes. A table of outlines runs through one
 * parameterized test, which checks that the input points are kept, counts the added ones and sums
 * the triangle areas with checkedArea(). Separate tests cover rejected input and the position of a
 * crossing point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/mesh/Triangulator.h"

using engine::Triangulator;

namespace {

// cross(b - a, c - a).y / 2 for ground points (x, 0, z).
double upArea(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    // The vec2's y holds z. Widening before subtracting keeps precision for tiny shapes. (0,0),
    // (0,1), (1,0) gives 0.5 * (1 * 1 - 0 * 0) = 0.5, facing up; swapping the last two gives -0.5.
    return 0.5 * ((double(b.y) - a.y) * (double(c.x) - a.x) - (double(b.x) - a.x) * (double(c.y) - a.y));
}

// Checks the result's shape and that every triangle faces up; returns the covered area.
double checkedArea(const Triangulator::Result& r, size_t outlineSize) {
    EXPECT_GE(r.vertices.size(), outlineSize);
    EXPECT_EQ(r.indices.size() % 3, 0u);
    double total = 0.0;
    for (size_t i = 0; i + 2 < r.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(r.indices[i + k], r.vertices.size());
            // EXPECT does not stop the function, so leave before the bad index is used below. The
            // -1 also fails the caller's area check, as no case expects a negative area.
            if (r.indices[i + k] >= r.vertices.size()) return -1.0;
        }
        const double a = upArea(r.vertices[r.indices[i]], r.vertices[r.indices[i + 1]],
                                r.vertices[r.indices[i + 2]]);
        // Strictly above zero, so a degenerate triangle fails as well as a flipped one.
        EXPECT_GT(a, 0.0) << "triangle " << i / 3 << " does not face up";
        total += a;
    }
    return total;
}

struct OutlineCase {
    std::string name;
    std::vector<glm::vec2> outline;
    double area;          // covered area under the non-zero rule
    size_t addedPoints;   // crossing points the tessellator must add
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

std::vector<OutlineCase> outlineCases() {
    const float t = 1e-5f;
    return {
        {"SquareCounterClockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0, 0},
        {"SquareClockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1.0, 0},
        {"ConcaveL", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0, 0},
        {"CollinearRuns", {{0, 0}, {0.25f, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}}, 1.0, 0},
        {"RepeatedPoints", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1.0, 0},
        {"AllCollinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.0, 0},
        {"AllSamePoint", {{5, 5}, {5, 5}, {5, 5}}, 0.0, 0},
        {"Tiny", {{0, 0}, {t, 0}, {t, t}, {0, t}}, double(t) * t, 0},
        // Crossing lobes of opposite turn: both filled under non-zero, one point added.
        {"Bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2.0, 1},
        // Walked twice round: winding 2 is inside for non-zero (empty for even-odd).
        {"SquareTwice", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0, 0},
        // A spike back along an edge adds no area.
        {"Spike", {{0, 0}, {1, 0}, {3, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0, 0},
    };
}

} // namespace

class TriangulatorOutlines : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(TriangulatorOutlines, CoverTheirAreaFacingUp) {
    const OutlineCase& c = GetParam();
    const auto r = Triangulator::triangulate(c.outline);
    // Guards the indexing below and the unsigned subtraction, which would wrap if vertices were
    // missing.
    ASSERT_GE(r.vertices.size(), c.outline.size());
    for (size_t i = 0; i < c.outline.size(); ++i) EXPECT_EQ(r.vertices[i], c.outline[i]);
    EXPECT_EQ(r.vertices.size() - c.outline.size(), c.addedPoints);
    // The absolute part gives slack where the expected area is 0. For Tiny, with area about 1e-10,
    // the tolerance is about 1.1e-13, so losing the square still fails.
    EXPECT_NEAR(checkedArea(r, c.outline.size()), c.area, 1e-4 * c.area + 1e-13);
}

INSTANTIATE_TEST_SUITE_P(Triangulator, TriangulatorOutlines, ::testing::ValuesIn(outlineCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Triangulator, TooShortOrNonFiniteOutlinesGiveNoTriangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<glm::vec2>> outlines = {
        {}, {{1, 1}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {nan, 1}, {0, 1}}};
    for (const auto& outline : outlines) {
        const auto r = Triangulator::triangulate(outline);
        EXPECT_TRUE(r.indices.empty()) << outline.size() << " points";
        // Only the count is compared, since a NaN coordinate is not equal to itself.
        EXPECT_EQ(r.vertices.size(), outline.size());
    }
}

TEST(Triangulator, BowtieCrossingPointIsAppended) {
    const std::vector<glm::vec2> outline = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    const auto r = Triangulator::triangulate(outline);
    ASSERT_EQ(r.vertices.size(), 5u);
    EXPECT_NEAR(r.vertices[4].x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.vertices[4].y, 1.0f, 1e-6f);
    // Each lobe is one triangle, so 2 * 3 = 6 indices, both using the crossing point at index 4.
    EXPECT_EQ(r.indices.size(), 6u);
}
