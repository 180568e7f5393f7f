#pragma once
// World-space input of a navigation build: triangles that may be walked on (where their slope
// allows) or that only block, and solid footprints whose inside is never walkable.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct NavGeometry {
    // A solid volume standing on the ground: its outline seen from above (convex, x/z) and its
    // height range. Floor under it is removed even where its faces leave an enclosed pocket.
    struct Solid {
        std::vector<glm::vec2> outline;
        float minY = 0.0f;
        float maxY = 0.0f;
    };

    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> triangles;  // three vertex indices a triangle
    std::vector<bool> blocking;       // per triangle: true blocks only, false walkable by slope
    std::vector<Solid> solids;

    size_t triangleCount() const { return triangles.size() / 3; }
    // Appends a triangle list in world space; `blocks` marks all of it as obstacle only.
    void add(const std::vector<glm::vec3>& verts, const std::vector<uint32_t>& tris, bool blocks);
};

} // namespace engine
