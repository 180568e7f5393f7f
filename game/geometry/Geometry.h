#pragma once
// Segment tests on the ground plane (x and z; y is ignored).
#include <optional>

#include <glm/vec3.hpp>

#include "game/geometry/LineSegment.h"

namespace game {

class Geometry {
public:
    // Side of c relative to the directed line a->b: +1 when
    // (b.z - a.z)(c.x - b.x) - (b.x - a.x)(c.z - b.z) >= 0, else -1. Never 0.
    static int Direction(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

    // Each segment's ends lie on different sides of the other. Collinear and touching
    // segments get no special treatment, so two consecutive segments a->b, b->c count as
    // crossing exactly when they turn counter-clockwise (X right, Z up): path walkers skip
    // the neighbouring segment.
    static bool Intersects(const LineSegment& s, const LineSegment& p);

    // Where the infinite lines through s and p cross (y = 0); none when exactly parallel.
    // Not checked to lie within either segment.
    static std::optional<glm::vec3> IntersectionPoint(const LineSegment& s, const LineSegment& p);
};

} // namespace game
