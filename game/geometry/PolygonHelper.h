#pragma once
// Integer polygons on the ground plane and the Clipper operations the game uses.
// World x and z map to Clipper's X and Y, times `scale`, truncated toward zero.
// An empty Polygon stands for "no polygon" wherever an operation can find none.
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <polyclipping/clipper.hpp>

namespace game {

using Polygon = ClipperLib::Path;
using Polygons = ClipperLib::Paths;

class PolygonHelper {
public:
    // One world unit in integer units; one square world unit is scale^2.
    static constexpr double scale = 1000000.0;

    // p.y is ignored. Non-finite or out-of-range coordinates are clamped into
    // Clipper's range (NaN gives 0) so that no later Clipper call throws.
    static ClipperLib::IntPoint Point(const glm::vec3& p);

    // Any range of world positions, in the order it yields them (a Loop enumerates itself).
    template <typename Points>
        requires requires(Points&& ps) { ps.begin(); ps.end(); }
    static Polygon ToPolygon(Points&& points) {
        Polygon poly;
        for (const glm::vec3& p : points) poly.push_back(Point(p));
        return poly;
    }
    static Polygon ToPolygon(const std::vector<glm::vec3>& points) {
        return ToPolygon<const std::vector<glm::vec3>&>(points);
    }

    // (X / scale, 0, Y / scale) for each point, in polygon order.
    static std::vector<glm::vec3> FromPolygon(const Polygon& poly);

    // Non-zero fill for subject and clip. The union never has a hole: Clipper's holes are
    // filled by folding them into the outer polygon. When the union falls apart into separate
    // pieces, the largest piece is returned (ties: the last in Clipper's order). Empty when
    // both inputs are empty.
    static Polygon UnionP(const Polygon& a, const Polygon& b);
    static Polygons DifferenceP(const Polygon& a, const Polygon& b);  // a minus b
    static Polygons IntersectP(const Polygon& a, const Polygon& b);
    // UnionP folded from the first polygon to the last; empty for an empty list.
    static Polygon Additive(const Polygons& polygons);

    // Mitred joins, miter limit 2, arc tolerance 0.25; positive delta grows. The largest result
    // polygon (an offset can fall apart at a narrow neck), or none when it leaves nothing.
    static std::optional<Polygon> Offset(const Polygon& poly, double delta);
    // poly cut to the box [lo, hi] (Sutherland-Hodgman: new corners rounded to the grid, a
    // concave poly may keep zero-width seams along the box). Empty when nothing is left.
    static Polygon ClipToBox(const Polygon& poly, const ClipperLib::IntPoint& lo, const ClipperLib::IntPoint& hi);
    // Clipper's simplification (non-zero); the largest resulting polygon, empty if none.
    static Polygon Simplify(const Polygon& poly);

    // Square world units, never negative; 0 for no polygon.
    static float Area(const Polygon& poly);
    // The bounding box in integer units; poly must not be empty.
    struct Box {
        ClipperLib::cInt minX, maxX, minY, maxY;
    };
    static Box Bounds(const Polygon& poly);
    // Centre of the bounding box: x = world X, y = world Z. (0, 0) for no polygon.
    static glm::vec2 Center(const Polygon& poly);
    // The largest by Area; among equals the last one wins. None for an empty set.
    static std::optional<Polygon> Largest(const Polygons& polygons);

    // The point of poly's boundary nearest to p, on the ground (y 0); p itself for no polygon.
    static glm::vec3 ClosestPoint(const glm::vec3& p, const Polygon& poly);
    // Inside or exactly on the boundary.
    static bool IsInsideOf(const glm::vec3& p, const Polygon& poly);
    // Every vertex of poly2 inside or on poly1.
    static bool Contains(const Polygon& poly1, const Polygon& poly2);
    // Some vertex of poly1 inside or on poly2. Vertices only: crossing edges alone do not count.
    static bool Intersects(const Polygon& poly1, const Polygon& poly2);
    // Exact, on the integer points: inner does not cross or touch itself, its edges meet no
    // edge of outer, no corner of outer lies in inner's bounding box, and inner lies inside
    // outer. Then the intersection of the two is inner's own region. False when unsure.
    static bool LiesWithin(const Polygon& inner, const Polygon& outer);
};

} // namespace game
