/*
 * Blends two vectors by rotating a's direction through part of the signed angle and interpolating
 * the length separately.
 */
#include "game/control/InputManager.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace game {

glm::vec2 InputManager::Slerp(glm::vec2 a, glm::vec2 b, float t) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la <= 0.00001f || lb <= 0.00001f) return a + (b - a) * t;
    const glm::vec2 ua = a / la;
    const glm::vec2 ub = b / lb;
    float angle = std::atan2(ua.x * ub.y - ua.y * ub.x, glm::dot(ua, ub));
    // atan2 gives -pi when the cross product is negative zero; without this, some opposite vectors
    // would turn clockwise.
    if (angle <= -std::numbers::pi_v<float>) angle = std::numbers::pi_v<float>;
    const float turn = angle * t;
    const float c = std::cos(turn), s = std::sin(turn);
    const glm::vec2 dir{ua.x * c - ua.y * s, ua.x * s + ua.y * c};
    return dir * (la + (lb - la) * t);
}

} // namespace game
