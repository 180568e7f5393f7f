/*
 * Derives normals, bounds and tangents from the current vertices and triangle lists. Tangents read
 * the normals, so recalculate normals first. Only clear() bumps the revision here; after the other
 * edits the caller must call markChanged().
 */
#include "engine/mesh/Mesh.h"

#include <glm/geometric.hpp>

namespace engine {

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    for (const auto& indices : subMeshes) {
        // Leftover indices that don't complete a triangle are ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Unnormalised cross product: larger triangles weigh more.
            const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Unused vertices, or ones whose triangles cancel out, get straight up instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds{};
        return;
    }
    // Seeded from a vertex so the box doesn't stretch to the origin.
    bounds.min = bounds.max = vertices.front();
    for (const auto& v : vertices) {
        bounds.min = glm::min(bounds.min, v);
        bounds.max = glm::max(bounds.max, v);
    }
}

void Mesh::recalculateTangents() {
    // Flat ground meshes: a tangent along +X projected onto each vertex's plane is enough.
    tangents.assign(vertices.size(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (size_t i = 0; i < normals.size() && i < tangents.size(); ++i) {
        // Needs unit normals: (0.6, 0.8, 0) leaves (0.64, -0.48, 0), normalised to (0.8, -0.6, 0).
        // A normal along X leaves nothing, so the +X default stays.
        glm::vec3 t = glm::vec3(1.0f, 0.0f, 0.0f) - normals[i] * normals[i].x;
        const float len = glm::length(t);
        if (len > 1e-6f) tangents[i] = glm::vec4(t / len, 1.0f);
    }
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    tangents.clear();
    subMeshes.clear();
    bounds = Bounds{};
    markChanged();
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& indices : subMeshes) n += indices.size() / 3;
    return n;
}

std::vector<uint32_t> Mesh::allIndices() const {
    std::vector<uint32_t> out;
    // No offsets are added, as sub-meshes index one shared vertex array.
    for (const auto& indices : subMeshes) out.insert(out.end(), indices.begin(), indices.end());
    return out;
}

} // namespace engine
