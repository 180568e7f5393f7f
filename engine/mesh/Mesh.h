#pragma once
// Mesh data, independent of any GPU: what the physics layer and the renderer consume.
// Holders share a mesh through std::shared_ptr; whoever edits a mesh calls markChanged()
// so that GPU buffers and collision shapes built from it know to rebuild.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;             // empty or one per vertex
    std::vector<glm::vec2> uv;                  // empty or one per vertex
    std::vector<glm::vec4> tangents;            // empty or one per vertex
    std::vector<std::vector<uint32_t>> subMeshes;  // triangle lists, three indices a triangle
    Bounds bounds;

    // Per-vertex normals: the area-weighted sum of the normals of the triangles using a vertex.
    void recalculateNormals();
    void recalculateBounds();
    void recalculateTangents();
    void clear();

    size_t triangleCount() const;
    // All sub-meshes' indices, in sub-mesh order.
    std::vector<uint32_t> allIndices() const;

    uint64_t revision() const { return revision_; }
    void markChanged() { ++revision_; }

private:
    uint64_t revision_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace engine
