/*
 * Arithmetic, length limits, blends and angle conversions on glm vectors, with no state kept
 * between calls. FromEuler leaves its conversion to the engine, while ToEuler reads the angles
 * back out of the rotation matrix, so the two must agree on the order of turns. ClampTo, unit and
 * Slerp test lengths before they divide by them.
 */
#include "game/core/Vector3Extensions.h"

#include "engine/runtime/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace game::Vector3Extensions {

namespace {
constexpr float RadToDeg = 57.29577951f;
} // namespace

glm::vec3 X(glm::vec3 v) { return {v.x, 0.0f, 0.0f}; }
glm::vec3 Y(glm::vec3 v) { return {0.0f, v.y, 0.0f}; }
glm::vec3 Z(glm::vec3 v) { return {0.0f, 0.0f, v.z}; }
glm::vec3 YZ(glm::vec3 v) { return {0.0f, v.y, v.z}; }
glm::vec3 XZ(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
glm::vec3 XY(glm::vec3 v) { return {v.x, v.y, 0.0f}; }

float Pass(float a) { return a; }

glm::vec3 Multiply(glm::vec3 v, glm::vec3 s) { return v * s; }
glm::vec3 Multiply(glm::vec3 v, float x, float y, float z) { return v * glm::vec3(x, y, z); }
glm::vec3 Divide(glm::vec3 v, glm::vec3 s) { return v / s; }
glm::vec3 Divide(glm::vec3 v, float x, float y, float z) { return v / glm::vec3(x, y, z); }

float Minimum(glm::vec3 v) { return std::min({v.x, v.y, v.z}); }
float Maximum(glm::vec3 v) { return std::max({v.x, v.y, v.z}); }

glm::vec3 SmoothStep(glm::vec3 from, glm::vec3 to, float step) {
    const float t = std::clamp(step, 0.0f, 1.0f);
    // k eases in and out: t = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, so a blend from 0 to
    // 10 stands at 1.5625.
    const float k = 3.0f * t * t - 2.0f * t * t * t;
    return to * k + (1.0f - k) * from;
}

glm::vec2 V2D(glm::vec3 v) { return {v.x, v.z}; }

glm::quat FromEuler(glm::vec3 degrees) { return engine::eulerToQuat(degrees); }

glm::quat Rotation(glm::vec3 degrees) { return FromEuler(degrees); }

glm::vec3 ToEuler(glm::quat rotation) {
    // M = Ry Rx Rz has M[1][2] = -sin x, M[0][2] = sin y cos x, M[2][2] = cos y cos x,
    // M[1][0] = cos x sin z, M[1][1] = cos x cos z (row, column). glm is column-major.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&m](int row, int col) { return m[col][row]; };
    // Rounding can leave the entry just past 1 or -1, where asin returns NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    // Beyond about 89.74 degrees cos x is so small that both arguments of each atan2 below are
    // close to 0.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // cos x = 0: only y + z or y - z is defined; put it all on y.
        y = std::atan2(-at(2, 0), at(0, 0));
        // At x = 90 only y - z can be read back: angles (90, 50, 20) return as (90, 30, 0), the
        // same rotation.
        z = 0.0f;
    }
    return glm::vec3(x, y, z) * RadToDeg;
}

glm::vec3 ClampTo(glm::vec3 v, float m) {
    const float sq = glm::dot(v, v);
    if (sq <= m * m) return v;
    return v * (m / std::sqrt(sq));
}

float CompDist(glm::vec3 v, glm::vec3 w) {
    const glm::vec3 d = v - w;
    return glm::dot(d, d);
}

glm::vec3 unit(glm::vec3 v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float t) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    const float length = la + (lb - la) * t;
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    const glm::vec3 ua = a / la;
    const glm::vec3 ub = b / lb;
    const float c = std::clamp(glm::dot(ua, ub), -1.0f, 1.0f);
    const float angle = std::acos(c) * t;
    // The part of ub at right angles to ua; for opposite vectors any perpendicular does.
    glm::vec3 ortho = ub - ua * c;
    if (glm::dot(ortho, ortho) < 1e-12f) {
        // The cross product with Y vanishes as ua nears Y, so from 0.9 on X is used instead.
        ortho = std::abs(ua.y) < 0.9f ? glm::cross(ua, glm::vec3(0.0f, 1.0f, 0.0f)) : glm::cross(ua, glm::vec3(1.0f, 0.0f, 0.0f));
        // Same direction: there is no angle to turn through, only the length changes.
        if (c > 0.0f) return ua * length;
    }
    ortho = glm::normalize(ortho);
    // With a = (2, 0, 0), b = (0, 0, 4) and t = 0.5 the angle is 45 degrees and the length 3,
    // giving about (2.12, 0, 2.12).
    return (ua * std::cos(angle) + ortho * std::sin(angle)) * length;
}

std::vector<glm::vec3> Ring(int n, float step) {
    std::vector<glm::vec3> ring;
    // A negative n cast straight to size_t would be huge and make reserve throw; this way the ring
    // is just empty.
    ring.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        // Radians: n = 4 with step = pi / 2 gives +X, +Z, -X, -Z.
        const float theta = step * static_cast<float>(i);
        ring.push_back({std::cos(theta), 0.0f, std::sin(theta)});
    }
    return ring;
}

} // namespace game::Vector3Extensions
