/*
 * Works on x and z alone: a sign test tells on which side of a line a point lies, four such tests
 * decide whether two segments cross, and two line equations locate the crossing.
 */
#include "game/geometry/Geometry.h"

namespace game {

int Geometry::Direction(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const float v = (b.z - a.z) * (c.x - b.x) - (b.x - a.x) * (c.z - b.z);
    return v >= 0.0f ? 1 : -1;
}

bool Geometry::Intersects(const LineSegment& s, const LineSegment& p) {
    return Direction(s.p0, s.p1, p.p0) != Direction(s.p0, s.p1, p.p1) &&
           Direction(p.p0, p.p1, s.p1) != Direction(p.p0, p.p1, s.p0);
}

std::optional<glm::vec3> Geometry::IntersectionPoint(const LineSegment& s, const LineSegment& p) {
    // Each line becomes a*x + b*z = c. For (0,0)-(2,2) and (0,2)-(2,0), det is -8 and the result
    // is x = 1, z = 1.
    const float a1 = s.p1.z - s.p0.z;
    const float b1 = s.p0.x - s.p1.x;
    const float c1 = a1 * s.p0.x + b1 * s.p0.z;
    const float a2 = p.p1.z - p.p0.z;
    const float b2 = p.p0.x - p.p1.x;
    const float c2 = a2 * p.p0.x + b2 * p.p0.z;
    const float det = a1 * b2 - a2 * b1;
    if (det == 0.0f) return std::nullopt;
    return glm::vec3((b2 * c1 - b1 * c2) / det, 0.0f, (a1 * c2 - a2 * c1) / det);
}

} // namespace game
