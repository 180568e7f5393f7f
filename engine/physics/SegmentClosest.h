#pragma once
// Closest points of two segments, and a line clipped to a box, shared by the physics world's own
// sphere, capsule and box tests. Internal to the physics world.
#include <LinearMath/btMinMax.h>
#include <LinearMath/btVector3.h>

namespace engine {

// Closest points of segments p0-p1 and q0-q1 (Ericson, Real-Time Collision Detection 5.1.9).
inline void closestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                              btVector3& onP, btVector3& onQ) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar eps = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= eps && e <= eps) {
    } else if (a <= eps) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > eps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

// Clips the line from + t * dir, t in [enter, leave], to the box of half extents h round the
// origin (slab test). False when nothing is left; else enter and leave are narrowed, and axis
// is the axis of the face it enters by (-1 when it starts inside or on no face).
inline bool clipToBox(const btVector3& from, const btVector3& dir, const btVector3& h, btScalar& enter,
                      btScalar& leave, int& axis) {
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(dir[i]) < btScalar(1e-12)) {
            if (from[i] < -h[i] || from[i] > h[i]) return false;
            continue;
        }
        btScalar t0 = (-h[i] - from[i]) / dir[i], t1 = (h[i] - from[i]) / dir[i];
        if (t0 > t1) btSwap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = btMin(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

} // namespace engine
