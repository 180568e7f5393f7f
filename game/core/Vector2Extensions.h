#pragma once
// Building and reshaping 2-component vectors (glm::vec2), for screen and ground-plane
// work. A plane point (x, y) lifts onto the ground as the world point (x, height, y).
//
// _Y and _XY keep the game's own names although a leading underscore before a capital is
// reserved in C++; no library we build with defines them.
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace game::Vector2Extensions {

glm::vec2 X_(float x);      // (x, 0)
glm::vec2 _Y(float y);      // (0, y)
glm::vec2 X(glm::vec2 v);   // (v.x, 0)
glm::vec2 Y(glm::vec2 v);   // (0, v.y)
glm::vec2 XY(const std::pair<float, float>& t);

// (v.x, y, v.y): a plane point on the ground at height y.
glm::vec3 X_Y(glm::vec2 v, float y);
// Both give (v.x, v.y, z).
glm::vec3 _XY(glm::vec2 v, float z);
glm::vec3 XY_(glm::vec2 v, float z);

template <typename F, typename G>
glm::vec2 Map(glm::vec2 v, F f, G g) { return {static_cast<float>(f(v.x)), static_cast<float>(g(v.y))}; }
template <typename F>
glm::vec2 Map(glm::vec2 v, F f) { return Map(v, f, f); }

glm::vec2 Multiply(glm::vec2 v, glm::vec2 s);
glm::vec2 Multiply(glm::vec2 v, float x, float y);
// No guard against zero: a zero component gives inf or NaN.
glm::vec2 Divide(glm::vec2 v, glm::vec2 s);
glm::vec2 Divide(glm::vec2 v, float x, float y);

float Minimum(glm::vec2 v);
float Maximum(glm::vec2 v);

// v if |v|^2 <= m^2, else v scaled to length m.
glm::vec2 ClampTo(glm::vec2 v, float m);

// v normalised, or the zero vector when |v| <= 0.00001.
glm::vec2 unit(glm::vec2 v);

} // namespace game::Vector2Extensions
