#pragma once
// Building and reshaping 3-component vectors. The ground is the XZ plane, Y is up.
// Vectors are glm::vec3 and rotations glm::quat, so the engine's transforms,
// renderer and tweens take the results as they are.
//
// Euler angles are in degrees and compose as rotation = Ry * Rx * Rz: Z is applied
// first, then X, then Y. FromEuler and ToEuler use that order and round-trip.
#include <concepts>
#include <tuple>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game::Vector3Extensions {

template <typename N>
concept Number = std::is_arithmetic_v<N>;

template <Number N> glm::vec3 X(N x) { return {static_cast<float>(x), 0.0f, 0.0f}; }
template <Number N> glm::vec3 Y(N y) { return {0.0f, static_cast<float>(y), 0.0f}; }
template <Number N> glm::vec3 Z(N z) { return {0.0f, 0.0f, static_cast<float>(z)}; }

glm::vec3 X(glm::vec3 v);   // (v.x, 0, 0)
glm::vec3 Y(glm::vec3 v);   // (0, v.y, 0)
glm::vec3 Z(glm::vec3 v);   // (0, 0, v.z)
glm::vec3 YZ(glm::vec3 v);  // (0, v.y, v.z)
glm::vec3 XZ(glm::vec3 v);  // (v.x, 0, v.z): the horizontal part
glm::vec3 XY(glm::vec3 v);  // (v.x, v.y, 0)

template <Number N> glm::vec3 YZ(N a) { const float f = static_cast<float>(a); return {0.0f, f, f}; }
template <Number N> glm::vec3 XZ(N a) { const float f = static_cast<float>(a); return {f, 0.0f, f}; }
template <Number N> glm::vec3 XY(N a) { const float f = static_cast<float>(a); return {f, f, 0.0f}; }
template <Number N> glm::vec3 XYZ(N a) { return glm::vec3(static_cast<float>(a)); }

template <Number N>
glm::vec3 XYZ(const std::tuple<N, N, N>& t) {
    return {static_cast<float>(std::get<0>(t)), static_cast<float>(std::get<1>(t)),
            static_cast<float>(std::get<2>(t))};
}

// (f(v.x), g(v.y), h(v.z)); Pass leaves a component as it is.
template <typename F, typename G, typename H>
glm::vec3 Map(glm::vec3 v, F f, G g, H h) {
    return {static_cast<float>(f(v.x)), static_cast<float>(g(v.y)), static_cast<float>(h(v.z))};
}
template <typename F>
glm::vec3 Map(glm::vec3 v, F f) { return Map(v, f, f, f); }

float Pass(float a);

glm::vec3 Multiply(glm::vec3 v, glm::vec3 s);
glm::vec3 Multiply(glm::vec3 v, float x, float y, float z);
// No guard against zero: a zero component gives inf or NaN.
glm::vec3 Divide(glm::vec3 v, glm::vec3 s);
glm::vec3 Divide(glm::vec3 v, float x, float y, float z);

float Minimum(glm::vec3 v);
float Maximum(glm::vec3 v);

// Per component to*k + (1 - k)*from, with t = step clamped to [0, 1] and k = 3t^2 - 2t^3.
glm::vec3 SmoothStep(glm::vec3 from, glm::vec3 to, float step);

// The ground-plane projection (v.x, v.z).
glm::vec2 V2D(glm::vec3 v);

// Euler angles in degrees (x, y, z) to a rotation, Ry * Rx * Rz. Rotation is the same call.
glm::quat FromEuler(glm::vec3 degrees);
glm::quat Rotation(glm::vec3 degrees);
// The inverse of FromEuler: x in [-90, 90], y and z in (-180, 180]. At x = +-90 (gimbal
// lock) z is reported as 0 and y carries the whole turn about the vertical.
glm::vec3 ToEuler(glm::quat rotation);

// v if |v|^2 <= m^2, else v scaled to length m.
glm::vec3 ClampTo(glm::vec3 v, float m);

// Squared distance, for cheap comparisons.
float CompDist(glm::vec3 v, glm::vec3 w);

// n horizontal unit directions, the i-th at angle step * i from +X towards +Z: a ring of rays.
std::vector<glm::vec3> Ring(int n, float step);

// v normalised, or the zero vector when |v| <= 0.00001.
glm::vec3 unit(glm::vec3 v);

// Turns a toward b by the fraction t of the angle between them while blending the lengths;
// with either vector zero it is a straight blend.
glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float t);

} // namespace game::Vector3Extensions
