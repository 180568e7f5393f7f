#pragma once
// A flat rectangle dropped straight down, and where it first meets a triangle or a sphere, in
// closed form: the highest point of the shape over the rectangle. What a convex cast of a flat
// box straight down finds, without the cast's iterations per triangle. Internal to the physics
// world.
#include <LinearMath/btVector3.h>

namespace engine {

struct DropFootprint {
    // `u` is the rectangle's own x axis (its turn about the vertical is what counts), `half` its
    // half sizes along u and along u x up; it falls from `center` by up to `depth`.
    DropFootprint(const btVector3& center, const btVector3& u, btScalar halfU, btScalar halfV, btScalar depth);

    btVector3 center;
    btVector3 axisU, axisV;  // horizontal unit axes
    btScalar halfU, halfV, depth;
    btVector3 lo, hi;  // the box of the column it falls through

    // The highest point of the triangle over the rectangle, with the triangle's normal turned
    // up; false when no part of it lies over the rectangle.
    bool highest(const btVector3 triangle[3], btVector3& point, btVector3& normal) const;
    // The same for a sphere.
    bool highest(const btVector3& sphereCenter, btScalar radius, btVector3& point, btVector3& normal) const;
    // How far the rectangle falls to reach a point at height y: in (0, depth], or negative when
    // it is out of reach (above the start, where the rectangle would start touching, or below).
    btScalar fall(btScalar y) const;
};

} // namespace engine
