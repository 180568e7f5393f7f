/*
 * Finds where a level rectangle falling straight down first touches a triangle or a sphere. The
 * constructor builds two horizontal axes and the box of the fall. The two `highest` overloads work
 * in that frame and return the contact point in world space without checking its height. A caller
 * then passes the point's y to `fall`, which turns it into a distance or reports it out of reach.
 */
#include "engine/physics/DropFootprint.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const btVector3 kUp(0, 1, 0);

// A point of a polygon clipped in the rectangle's frame: along u, along v, and its height.
struct Corner {
    btScalar u, v, y;
};

// Keeps the part of `in` where side(c) <= 0 (Sutherland-Hodgman); heights interpolate along
// the edges, exact for a flat polygon.
template <class Side> int clip(const Corner* in, int n, Corner* out, Side side) {
    // Strict signs on both sides mean a corner exactly on the line is kept once and adds no
    // crossing. With sa = 1 and sb = -3 the crossing lies at t = 1/4 of the edge.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Corner& a = in[i];
        const Corner& b = in[(i + 1) % n];
        const btScalar sa = side(a), sb = side(b);
        if (sa <= 0) out[m++] = a;
        if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
            const btScalar t = sa / (sa - sb);
            out[m++] = {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, a.y + (b.y - a.y) * t};
        }
    }
    return m;
}
}  // namespace

DropFootprint::DropFootprint(const btVector3& c, const btVector3& u, btScalar hu, btScalar hv, btScalar d)
    : center(c), halfU(hu), halfV(hv), depth(d) {
    btVector3 flat(u.x(), 0, u.z());
    // A `u` that points almost straight up has no usable heading, so the world x axis stands in
    // for it.
    axisU = flat.length2() > btScalar(1e-12) ? flat.normalized() : btVector3(1, 0, 0);
    axisV = axisU.cross(kUp);
    // Half sizes of the world-aligned box round the turned rectangle.
    const btScalar ex = std::abs(axisU.x()) * halfU + std::abs(axisV.x()) * halfV;
    const btScalar ez = std::abs(axisU.z()) * halfU + std::abs(axisV.z()) * halfV;
    lo = btVector3(c.x() - ex, c.y() - d, c.z() - ez);
    hi = btVector3(c.x() + ex, c.y(), c.z() + ez);
}

btScalar DropFootprint::fall(btScalar y) const {
    const btScalar f = center.y() - y;
    // From y = 5 with depth 3, height 4 gives 1, while 5 (no fall) and 1 (a fall of 4) give -1.
    return f > 0 && f <= depth ? f : btScalar(-1);
}

bool DropFootprint::highest(const btVector3 triangle[3], btVector3& point, btVector3& normal) const {
    btVector3 n = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
    // Written as a negated test so that a NaN area is turned away along with a degenerate
    // triangle.
    if (!(n.length2() > btScalar(1e-20))) return false;
    // At most 3 + 4 corners after four cuts.
    Corner a[8], b[8];
    for (int i = 0; i < 3; ++i) {
        const btVector3 r = triangle[i] - center;
        a[i] = {r.dot(axisU), r.dot(axisV), triangle[i].y()};
    }
    // The cuts swap the two buffers, so after the fourth the polygon is back in `a`.
    int k = clip(a, 3, b, [&](const Corner& c) { return c.u - halfU; });
    k = clip(b, k, a, [&](const Corner& c) { return -halfU - c.u; });
    k = clip(a, k, b, [&](const Corner& c) { return c.v - halfV; });
    k = clip(b, k, a, [&](const Corner& c) { return -halfV - c.v; });
    if (k == 0) return false;
    // Height is linear over a flat polygon, so its maximum lies at a corner.
    const Corner* top = std::max_element(a, a + k, [](const Corner& x, const Corner& y) { return x.y < y.y; });
    point = center + axisU * top->u + axisV * top->v;
    point.setY(top->y);
    n.normalize();
    normal = n.y() < 0 ? -n : n;
    return true;
}

bool DropFootprint::highest(const btVector3& c, btScalar radius, btVector3& point, btVector3& normal) const {
    // The rectangle's point nearest below the centre, seen from above.
    const btVector3 r = c - center;
    const btScalar u = std::clamp(r.dot(axisU), -halfU, halfU), v = std::clamp(r.dot(axisV), -halfV, halfV);
    const btVector3 nearest = center + axisU * u + axisV * v;
    const btScalar dx = nearest.x() - c.x(), dz = nearest.z() - c.z();
    const btScalar d2 = dx * dx + dz * dz;
    if (!(d2 <= radius * radius)) return false;
    // With radius 5 and a horizontal distance of 3, the surface is 4 above the sphere's centre.
    point = btVector3(nearest.x(), c.y() + std::sqrt(radius * radius - d2), nearest.z());
    normal = radius > 0 ? (point - c) / radius : kUp;
    return true;
}

} // namespace engine
