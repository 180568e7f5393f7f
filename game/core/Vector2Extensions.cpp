/*
 * Pure functions that build, scale and limit glm vectors and return the result by value, with no
 * shared state, so calls nest in any order.
 */
#include "game/core/Vector2Extensions.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace game::Vector2Extensions {

glm::vec2 X_(float x) { return {x, 0.0f}; }
glm::vec2 _Y(float y) { return {0.0f, y}; }
glm::vec2 X(glm::vec2 v) { return {v.x, 0.0f}; }
glm::vec2 Y(glm::vec2 v) { return {0.0f, v.y}; }
glm::vec2 XY(const std::pair<float, float>& t) { return {t.first, t.second}; }

glm::vec3 X_Y(glm::vec2 v, float y) { return {v.x, y, v.y}; }
glm::vec3 _XY(glm::vec2 v, float z) { return {v.x, v.y, z}; }
glm::vec3 XY_(glm::vec2 v, float z) { return {v.x, v.y, z}; }

glm::vec2 Multiply(glm::vec2 v, glm::vec2 s) { return v * s; }
glm::vec2 Multiply(glm::vec2 v, float x, float y) { return v * glm::vec2(x, y); }
glm::vec2 Divide(glm::vec2 v, glm::vec2 s) { return v / s; }
glm::vec2 Divide(glm::vec2 v, float x, float y) { return v / glm::vec2(x, y); }

float Minimum(glm::vec2 v) { return std::min(v.x, v.y); }
float Maximum(glm::vec2 v) { return std::max(v.x, v.y); }

glm::vec2 ClampTo(glm::vec2 v, float m) {
    const float sq = glm::dot(v, v);
    if (sq <= m * m) return v;
    // A zero v has sq = 0 and has returned above, so the root is not 0 here. With m = 5, (6, 8)
    // has sq = 100 and is scaled by 5 / 10 to (3, 4).
    return v * (m / std::sqrt(sq));
}

glm::vec2 unit(glm::vec2 v) {
    const float length = glm::length(v);
    // Without the threshold a zero vector would be divided 0 / 0 and come back as NaN.
    return length > 0.00001f ? v / length : glm::vec2(0.0f);
}

} // namespace game::Vector2Extensions
