#include "engine/render/Frustum.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
    // Gribb and Hartmann: each plane is the fourth row plus or minus another row.
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : planes_) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
}

bool Frustum::intersects(const Bounds& box) const {
    for (const auto& p : planes_) {
        // The box corner farthest along the plane's normal.
        const glm::vec3 corner{p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                               p.z >= 0.0f ? box.max.z : box.min.z};
        if (glm::dot(glm::vec3(p), corner) + p.w < 0.0f) return false;
    }
    return true;
}

Bounds Frustum::transformBounds(const Bounds& local, const glm::mat4& model) {
    // Arvo's method: centre moves with the matrix, extents through its absolute values.
    const glm::vec3 center = glm::vec3(model * glm::vec4(local.center(), 1.0f));
    const glm::vec3 e = local.extents();
    glm::vec3 extents{0.0f};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) extents[row] += std::abs(model[col][row]) * e[col];
    return {center - extents, center + extents};
}

} // namespace engine
