#pragma once
// Flat triangle meshes for physics tests and benchmarks, wound to face +Y.
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace physics_meshes {

struct Triangles {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
};

// A square [x0, x1] x [z0, z1] at height y, split into n x n cells.
inline Triangles grid(float x0, float z0, float x1, float z1, float y, int n = 4) {
    Triangles t;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            t.vertices.push_back({x0 + (x1 - x0) * i / n, y, z0 + (z1 - z0) * j / n});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            t.indices.insert(t.indices.end(), {a, c, b, b, c, d});
        }
    return t;
}

// A disc of the given radius at height y: rings x segments, with a wobbly rim so that it is an
// irregular polygon rather than a perfect circle.
inline Triangles disc(float radius, float y, int rings, int segments) {
    Triangles t;
    t.vertices.push_back({0, y, 0});
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float a = 6.2831853f * s / segments;
            const float wobble = r == rings ? 1.0f + 0.08f * std::sin(5.0f * a) : 1.0f;
            const float rr = radius * r / rings * wobble;
            t.vertices.push_back({rr * std::cos(a), y, rr * std::sin(a)});
        }
    auto at = [&](int r, int s) { return uint32_t(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s) t.indices.insert(t.indices.end(), {0, at(1, s + 1), at(1, s)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
            t.indices.insert(t.indices.end(), {a, b, c, b, d, c});
        }
    return t;
}

} // namespace physics_meshes
