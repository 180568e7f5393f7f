#include "game/geometry/PolygonHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/runtime/Log.h"

namespace game {

namespace {

using ClipperLib::cInt;

cInt toInt(double v) {
    // Clipper rejects coordinates beyond hiRange; a NaN has no integer at all. Half the range
    // leaves headroom for offsets and for the bounding-box sums of Center.
    constexpr double limit = static_cast<double>(ClipperLib::hiRange / 2);
    if (std::isnan(v)) return 0;
    return static_cast<cInt>(std::clamp(v, -limit, limit));  // the cast truncates toward zero
}

Polygons execute(ClipperLib::ClipType type, const Polygon& a, const Polygon& b) {
    Polygons out;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPath(a, ClipperLib::ptSubject, true);
        clipper.AddPath(b, ClipperLib::ptClip, true);
        clipper.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException& e) {
        // Only reachable with hand-made coordinates beyond Clipper's range.
        engine::Log::error(std::string("[PolygonHelper] ") + e.what());
        out.clear();
    }
    return out;
}

using ClipperLib::IntPoint;

// The sign of the turn a -> b -> c; 128 bits hold any product of two coordinate differences.
__extension__ using Wide = __int128;  // GCC and Clang both have it; pedantic mode asks to say so
int turn(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    const Wide v = static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
    return (v > 0) - (v < 0);
}

// p, on the line through a and b, lies on the segment.
bool between(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// Segments ab and cd share a point (touching counts).
bool meet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
    if (std::max(a.X, b.X) < std::min(c.X, d.X) || std::max(c.X, d.X) < std::min(a.X, b.X) ||
        std::max(a.Y, b.Y) < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
        return false;
    const int o1 = turn(a, b, c), o2 = turn(a, b, d), o3 = turn(c, d, a), o4 = turn(c, d, b);
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && between(a, b, c)) || (o2 == 0 && between(a, b, d)) || (o3 == 0 && between(c, d, a)) ||
           (o4 == 0 && between(c, d, b));
}

// No two edges meet but neighbours at their shared corner, and no edge has length 0.
bool simple(const Polygon& poly) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const IntPoint &a = poly[i], &b = poly[(i + 1) % n];
        if (a == b) return false;
        for (size_t j = i + 1; j < n; ++j) {
            const IntPoint &c = poly[j], &d = poly[(j + 1) % n];
            const bool next = j == i + 1, previous = i == 0 && j == n - 1;
            if (!next && !previous) {
                if (meet(a, b, c, d)) return false;
                continue;
            }
            // Neighbours: the far end of one must not lie back along the other.
            const IntPoint& shared = next ? b : a;
            const IntPoint& mine = next ? a : b;
            const IntPoint& theirs = next ? d : c;
            if (turn(mine, shared, theirs) == 0 &&
                static_cast<Wide>(mine.X - shared.X) * (theirs.X - shared.X) +
                        static_cast<Wide>(mine.Y - shared.Y) * (theirs.Y - shared.Y) > 0)
                return false;
        }
    }
    return true;
}

} // namespace

ClipperLib::IntPoint PolygonHelper::Point(const glm::vec3& p) {
    return ClipperLib::IntPoint(toInt(static_cast<double>(p.x) * scale),
                                toInt(static_cast<double>(p.z) * scale));
}

std::vector<glm::vec3> PolygonHelper::FromPolygon(const Polygon& poly) {
    std::vector<glm::vec3> points;
    points.reserve(poly.size());
    for (const auto& ip : poly)
        points.emplace_back(static_cast<float>(static_cast<double>(ip.X) / scale), 0.0f,
                            static_cast<float>(static_cast<double>(ip.Y) / scale));
    return points;
}

Polygon PolygonHelper::UnionP(const Polygon& a, const Polygon& b) {
    Polygons result = execute(ClipperLib::ctUnion, a, b);
    if (result.empty()) return {};
    if (result.size() == 1) return std::move(result.front());
    // Several polygons: outers and holes, or separate pieces. Folding a hole into the outer
    // around it fills it and gives that outer, so the fold of one outer with its holes (and
    // anything nested in them) is that outer. Separate pieces would fold forever, since each
    // union gives the same pieces back; we take the largest outer instead. Holes run
    // clockwise, so the outers are the counter-clockwise results.
    Polygons outers;
    for (auto& poly : result)
        if (ClipperLib::Orientation(poly)) outers.push_back(std::move(poly));
    return Largest(outers).value_or(Polygon{});
}

Polygons PolygonHelper::DifferenceP(const Polygon& a, const Polygon& b) {
    return execute(ClipperLib::ctDifference, a, b);
}

Polygons PolygonHelper::IntersectP(const Polygon& a, const Polygon& b) {
    return execute(ClipperLib::ctIntersection, a, b);
}

Polygon PolygonHelper::Additive(const Polygons& polygons) {
    if (polygons.empty()) return {};
    Polygon result = polygons.front();
    for (size_t i = 1; i < polygons.size(); ++i) result = UnionP(result, polygons[i]);
    return result;
}

std::optional<Polygon> PolygonHelper::Offset(const Polygon& poly, double delta) {
    Polygons out;
    try {
        ClipperLib::ClipperOffset offsetter(2.0, 0.25);
        offsetter.AddPath(poly, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offsetter.Execute(out, delta * scale);
    } catch (const ClipperLib::clipperException& e) {
        engine::Log::error(std::string("[PolygonHelper] ") + e.what());
        out.clear();
    }
    // The result may fall apart where the polygon narrows to less than twice the delta, and
    // Clipper may list a small piece first: the largest piece is the land the caller means.
    return Largest(out);
}

Polygon PolygonHelper::Simplify(const Polygon& poly) {
    Polygons out;
    try {
        ClipperLib::SimplifyPolygon(poly, out, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException& e) {
        engine::Log::error(std::string("[PolygonHelper] ") + e.what());
        out.clear();
    }
    return Largest(out).value_or(Polygon{});
}

float PolygonHelper::Area(const Polygon& poly) {
    if (poly.empty()) return 0.0f;
    return std::abs(static_cast<float>(ClipperLib::Area(poly))) / static_cast<float>(scale * scale);
}

PolygonHelper::Box PolygonHelper::Bounds(const Polygon& poly) {
    Box b{poly.front().X, poly.front().X, poly.front().Y, poly.front().Y};
    for (const auto& p : poly) {
        b.minX = std::min(b.minX, p.X);
        b.maxX = std::max(b.maxX, p.X);
        b.minY = std::min(b.minY, p.Y);
        b.maxY = std::max(b.maxY, p.Y);
    }
    return b;
}

glm::vec2 PolygonHelper::Center(const Polygon& poly) {
    if (poly.empty()) return glm::vec2(0.0f);
    const auto [minX, maxX, minY, maxY] = Bounds(poly);
    // Integer halves truncate toward zero, as C++ division does.
    return glm::vec2(static_cast<float>(static_cast<double>((minX + maxX) / 2) / scale),
                     static_cast<float>(static_cast<double>((minY + maxY) / 2) / scale));
}

std::optional<Polygon> PolygonHelper::Largest(const Polygons& polygons) {
    if (polygons.empty()) return std::nullopt;
    const Polygon* best = &polygons.front();
    float bestArea = Area(*best);
    for (size_t i = 1; i < polygons.size(); ++i) {
        const float area = Area(polygons[i]);
        if (!(bestArea > area)) {  // strictly greater keeps the current one: ties go to the later
            best = &polygons[i];
            bestArea = area;
        }
    }
    return *best;
}

glm::vec3 PolygonHelper::ClosestPoint(const glm::vec3& p, const Polygon& poly) {
    if (poly.empty()) return p;
    const glm::dvec2 q(p.x, p.z);
    glm::dvec2 best(0.0);
    double bestD = -1.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& u = poly[i];
        const auto& v = poly[(i + 1) % poly.size()];
        const glm::dvec2 a(static_cast<double>(u.X) / scale, static_cast<double>(u.Y) / scale);
        const glm::dvec2 ab = glm::dvec2(static_cast<double>(v.X) / scale, static_cast<double>(v.Y) / scale) - a;
        const double len = glm::dot(ab, ab);
        const double t = len > 0.0 ? std::clamp(glm::dot(q - a, ab) / len, 0.0, 1.0) : 0.0;
        const glm::dvec2 c = a + ab * t;
        const double d = glm::dot(q - c, q - c);
        if (bestD < 0.0 || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return glm::vec3(static_cast<float>(best.x), 0.0f, static_cast<float>(best.y));
}

bool PolygonHelper::IsInsideOf(const glm::vec3& p, const Polygon& poly) {
    return ClipperLib::PointInPolygon(Point(p), poly) != 0;
}

bool PolygonHelper::Contains(const Polygon& poly1, const Polygon& poly2) {
    return std::all_of(poly2.begin(), poly2.end(),
                       [&](const auto& p) { return ClipperLib::PointInPolygon(p, poly1) != 0; });
}

Polygon PolygonHelper::ClipToBox(const Polygon& poly, const IntPoint& lo, const IntPoint& hi) {
    Polygon in = poly, out;
    // Each side of the box in turn: axis 0 is X, 1 is Y; keep the points at or past the limit.
    auto side = [&](int axis, cInt limit, bool above) {
        out.clear();
        auto coord = [&](const IntPoint& p) { return axis == 0 ? p.X : p.Y; };
        auto inside = [&](const IntPoint& p) { return above ? coord(p) >= limit : coord(p) <= limit; };
        auto cross = [&](const IntPoint& a, const IntPoint& b) {
            const double t = static_cast<double>(limit - coord(a)) / static_cast<double>(coord(b) - coord(a));
            if (axis == 0) return IntPoint(limit, a.Y + static_cast<cInt>(std::llround(t * static_cast<double>(b.Y - a.Y))));
            return IntPoint(a.X + static_cast<cInt>(std::llround(t * static_cast<double>(b.X - a.X))), limit);
        };
        for (size_t i = 0; i < in.size(); ++i) {
            const IntPoint& a = in[(i + in.size() - 1) % in.size()];
            const IntPoint& b = in[i];
            if (inside(b)) {
                if (!inside(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        in.swap(out);
    };
    side(0, lo.X, true);
    side(0, hi.X, false);
    side(1, lo.Y, true);
    side(1, hi.Y, false);
    return in.size() < 3 ? Polygon{} : in;
}

bool PolygonHelper::LiesWithin(const Polygon& inner, const Polygon& outer) {
    if (inner.size() < 3 || outer.size() < 3) return false;
    const auto [minX, maxX, minY, maxY] = Bounds(inner);
    // With no corner of outer in the box, no part of outer's boundary can lie inside inner
    // without crossing one of its edges.
    for (const auto& p : outer)
        if (minX <= p.X && p.X <= maxX && minY <= p.Y && p.Y <= maxY) return false;
    const size_t n = inner.size(), m = outer.size();
    for (size_t j = 0; j < m; ++j) {
        const IntPoint &c = outer[j], &d = outer[(j + 1) % m];
        if (std::max(c.X, d.X) < minX || std::min(c.X, d.X) > maxX || std::max(c.Y, d.Y) < minY ||
            std::min(c.Y, d.Y) > maxY)
            continue;
        for (size_t i = 0; i < n; ++i)
            if (meet(inner[i], inner[(i + 1) % n], c, d)) return false;
    }
    return ClipperLib::PointInPolygon(inner.front(), outer) == 1 && simple(inner);
}

bool PolygonHelper::Intersects(const Polygon& poly1, const Polygon& poly2) {
    return std::any_of(poly1.begin(), poly1.end(),
                       [&](const auto& p) { return ClipperLib::PointInPolygon(p, poly2) != 0; });
}

} // namespace game
