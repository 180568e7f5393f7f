// Random outlines through the territory operations and the triangulator, as a territory
// change does it: nothing may crash, and every polygon Clipper hands back must triangulate
// to its own area with all triangles facing up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh/Triangulator.h"
#include "engine/runtime/Random.h"
#include "game/geometry/PolygonHelper.h"

using game::Polygon;
using game::PolygonHelper;
using game::Polygons;

namespace {

constexpr float kPi = 3.14159265f;
using Outline = std::vector<glm::vec3>;

// The generators are const yet still advance the referenced generator, so an outline depends on
// the seed and on everything drawn before it. A new draw anywhere changes the cases that follow.
struct Shapes {
    engine::Random& rng;

    glm::vec3 at(float x, float z) const { return {x, 0.0f, z}; }

    // Outer and inner radii alternate while the angle only rises, so the outline goes round c once
    // without crossing itself. With 3 tips there are 6 points, 60 degrees apart, the even ones on
    // the outer radius.
    Outline star(glm::vec3 c) const {
        const int tips = rng.range(3, 40);
        const float outer = rng.range(0.5f, 8.0f), inner = outer * rng.range(0.05f, 0.9f);
        Outline o;
        for (int i = 0; i < 2 * tips; ++i) {
            const float a = kPi * i / tips, r = (i % 2 ? inner : outer) * rng.range(0.8f, 1.0f);
            o.push_back(c + at(r * std::cos(a), r * std::sin(a)));
        }
        return o;
    }
    // A band wound outward and back; tight settings make it cross itself.
    Outline spiral(glm::vec3 c) const {
        const int n = rng.range(10, 80);
        const float turns = rng.range(0.5f, 3.0f), width = rng.range(0.01f, 1.0f), grow = rng.range(0.1f, 1.5f);
        Outline o;
        for (int i = 0; i < n; ++i) {
            // The 2 * kPi factors cancel, so the radius grows by `grow` per full turn. The outer
            // edge below lies `width` further out, so past one turn the band overlaps itself when
            // width exceeds grow, as with 1.0 against 0.1.
            const float t = float(i) / n, a = 2 * kPi * turns * t, r = 0.3f + grow * 2 * kPi * turns * t / (2 * kPi);
            o.push_back(c + at(r * std::cos(a), r * std::sin(a)));
        }
        // The way back visits the same angles in reverse, which joins the two edges into one
        // closed band.
        for (int i = n - 1; i >= 0; --i) {
            const float t = float(i) / n, a = 2 * kPi * turns * t, r = 0.3f + width + grow * turns * t;
            o.push_back(c + at(r * std::cos(a), r * std::sin(a)));
        }
        return o;
    }
    // A kite with two far ends and two side points at most 0.001 off the axis. Near a coordinate
    // of 50 neighbouring floats are about 0.000004 apart, so the thinnest ones can lose their
    // width before they are converted.
    Outline sliver(glm::vec3 c) const {
        const float len = rng.range(0.5f, 20.0f), w = rng.range(0.000001f, 0.001f), a = rng.range(0.0f, 2 * kPi);
        const glm::vec3 d = at(std::cos(a), std::sin(a)), side = at(-d.z, d.x);
        return {c - d * len * 0.5f, c + side * w, c + d * len * 0.5f, c - side * w * rng.value()};
    }
    // Many points on a line with jitter near the integer grid, closed by a far corner.
    Outline nearCollinear(glm::vec3 c) const {
        const int n = rng.range(5, 60);
        const float len = rng.range(1.0f, 10.0f);
        Outline o;
        for (int i = 0; i < n; ++i) o.push_back(c + at(len * i / n, rng.range(-0.000003f, 0.000003f)));
        o.push_back(c + at(len, rng.range(-3.0f, 3.0f)));
        // When this second corner falls on the other side of the line from the first, the edge
        // between them crosses the line and the outline intersects itself.
        if (rng.value() < 0.5f) o.push_back(c + at(0, rng.range(-3.0f, 3.0f)));
        return o;
    }
    // Lobes meeting in one shared vertex, and points visited twice.
    Outline shared(glm::vec3 c) const {
        const int lobes = rng.range(2, 6);
        Outline o;
        for (int l = 0; l < lobes; ++l) {
            // A lobe spans 0.8 radians. Even with 6 lobes their middles are about 1.05 radians
            // apart, so neighbours meet only at c.
            const float a = 2 * kPi * l / lobes, r = rng.range(0.5f, 4.0f);
            o.push_back(c);
            o.push_back(c + at(r * std::cos(a - 0.4f), r * std::sin(a - 0.4f)));
            o.push_back(c + at(r * std::cos(a + 0.4f), r * std::sin(a + 0.4f)));
            if (rng.value() < 0.3f) o.push_back(o.back());
        }
        return o;
    }
    // The points come in no order within a 10 x 10 square, so edges may cross freely and either
    // winding can occur.
    Outline scribble(glm::vec3 c) const {
        const int n = rng.range(3, 30);
        Outline o;
        for (int i = 0; i < n; ++i) o.push_back(c + at(rng.range(-5.0f, 5.0f), rng.range(-5.0f, 5.0f)));
        return o;
    }

    Outline any(glm::vec3 c) const {
        switch (rng.range(0, 6)) {
            case 0: return star(c);
            case 1: return spiral(c);
            case 2: return sliver(c);
            case 3: return nearCollinear(c);
            case 4: return shared(c);
            // Takes every remaining value of the draw, so an outline is returned whatever the
            // upper end of the range yields.
            default: return scribble(c);
        }
    }
};

// World z becomes the second coordinate here, which is why the facing test in checkTriangulation
// has its sign turned round from the usual 2D cross product.
std::vector<glm::vec2> ground(const Polygon& poly) {
    std::vector<glm::vec2> out;
    for (const auto& p : PolygonHelper::FromPolygon(poly)) out.emplace_back(p.x, p.z);
    return out;
}

// Area the non-zero rule gives an outline, by Clipper: outers count, holes subtract.
double nonZeroArea(const Polygon& poly) {
    Polygons pieces;
    // Overlapping parts wound the same way count once. Holes come back with the opposite
    // orientation, so their signed area is negative and the plain sum below subtracts them.
    ClipperLib::SimplifyPolygon(poly, pieces, ClipperLib::pftNonZero);
    double a = 0;
    for (const auto& p : pieces) a += ClipperLib::Area(p);
    // Clipper measures in squared integer units, so the scale is divided out twice.
    return a / (PolygonHelper::scale * PolygonHelper::scale);
}

// Triangulates and checks the triangles face up and add up to `area`; returns a message or "".
std::string checkTriangulation(const Polygon& poly, double area) {
    const auto outline = ground(poly);
    const auto r = engine::Triangulator::triangulate(outline);
    if (r.indices.size() % 3) return "index count not a multiple of 3";
    double sum = 0, perimeter = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        // The modulo adds the closing edge from the last point to the first. An empty outline
        // never enters the loop, so there is no division by zero.
        const glm::vec2 d = outline[(i + 1) % outline.size()] - outline[i];
        perimeter += std::hypot(double(d.x), double(d.y));
    }
    for (size_t i = 0; i < r.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k)
            if (r.indices[i + k] >= r.vertices.size()) return "index out of range";
        const glm::vec2 a = r.vertices[r.indices[i]], b = r.vertices[r.indices[i + 1]], c = r.vertices[r.indices[i + 2]];
        // This is the Y component of the 3D cross product, twice the triangle's area when it faces
        // up. For a (0,0), b (0,1), c (1,0) it is 1, adding 0.5 to the sum. Widening to double
        // before subtracting keeps thin triangles from being lost to rounding.
        const double up = (double(b.y) - a.y) * (double(c.x) - a.x) - (double(b.x) - a.x) * (double(c.y) - a.y);
        // Written as a negation so that zero-area triangles and NaN are refused as well.
        if (!(up > 0)) return "triangle faces down";
        sum += 0.5 * up;
    }
    // Float rounding of the points moves each edge by a few micro-units at most.
    const double tolerance = 1e-4 * area + 2e-5 * perimeter + 1e-9;
    if (std::abs(sum - area) > tolerance)
        return "triangles cover " + std::to_string(sum) + " of " + std::to_string(area);
    return "";
}

} // namespace

TEST(PolygonProperty, RandomOutlinesSurviveTerritoryOperationsAndTriangulate) {
    int triangulated = 0;
    for (int seed = 1; seed <= 5; ++seed) {
        // The cases of one seed share this stream, so repeating a reported case means running its
        // seed from case 0.
        engine::Random rng(seed);
        const Shapes shapes{rng};
        for (int i = 0; i < 500; ++i) {
            const glm::vec3 c(rng.range(-50.0f, 50.0f), 0, rng.range(-50.0f, 50.0f));
            const Polygon a = PolygonHelper::ToPolygon(shapes.any(c));
            // The second centre is at most 3 units away along each axis, near enough for the two
            // outlines to interact.
            const Polygon b = PolygonHelper::ToPolygon(shapes.any(c + glm::vec3(rng.range(-3.0f, 3.0f), 0, rng.range(-3.0f, 3.0f))));
            const std::string where = "seed " + std::to_string(seed) + " case " + std::to_string(i);

            Polygons results;
            const Polygon u = PolygonHelper::UnionP(a, b);
            // An empty union is accepted, since an outline may be too thin to leave anything.
            if (!u.empty()) {
                ASSERT_TRUE(ClipperLib::Orientation(u)) << where << ": union is a hole";
                results.push_back(u);
                // Growing and then shrinking by the same 0.1 closes narrow slits. Offset may
                // return nothing, so each step depends on the one before it.
                if (const auto grown = PolygonHelper::Offset(u, 0.1)) {
                    results.push_back(*grown);
                    if (const auto closed = PolygonHelper::Offset(*grown, -0.1)) {
                        results.push_back(*closed);
                        for (auto& d : PolygonHelper::DifferenceP(*closed, a)) results.push_back(std::move(d));
                    }
                }
            }
            for (auto& d : PolygonHelper::DifferenceP(a, b)) results.push_back(std::move(d));
            for (auto& d : PolygonHelper::IntersectP(a, b)) results.push_back(std::move(d));
            if (const auto shrunk = PolygonHelper::Offset(a, -0.05)) results.push_back(*shrunk);

            for (const auto& poly : results) {
                const float area = PolygonHelper::Area(poly);
                ASSERT_GE(area, 0.0f) << where;
                const std::string fault = checkTriangulation(poly, area);
                ASSERT_EQ(fault, "") << where;
                ++triangulated;
            }
            // Raw, possibly self-crossing outlines: the triangulator's non-zero fill is Clipper's.
            const std::string fault = checkTriangulation(a, nonZeroArea(a));
            ASSERT_EQ(fault, "") << where << " (raw outline)";
        }
    }
    // Keeps the test from passing on empty results: 2500 cases must yield more than 3.2 polygons
    // each on average. Raw outlines are not counted.
    EXPECT_GT(triangulated, 8000);
}
