#pragma once
// GPU copies of meshes: one vertex array per mesh, built on first use, rebuilt when the
// mesh's revision moves, freed once the mesh itself is gone or long unused.
// Needs the owning GL context current for every call, the destructor included.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/mesh/Mesh.h"

namespace engine {

class GlMeshCache {
public:
    // Vertex attribute slots shared with the shaders.
    static constexpr unsigned PositionSlot = 0;
    static constexpr unsigned UvSlot = 1;
    static constexpr unsigned ModelSlot = 3;  // a mat4 per instance: slots 3 to 6

    struct Range {
        uint32_t first = 0;  // index offset
        uint32_t count = 0;  // indices; 0 when the sub-mesh is empty or broken
    };
    struct Entry {
        unsigned vertexArray = 0;
        unsigned positions = 0, uvs = 0, indices = 0;
        std::vector<Range> subMeshes;
        uint64_t revision = 0;
        uint64_t lastUsed = 0;  // frame number
        std::weak_ptr<Mesh> mesh;
    };

    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The GPU copy of `mesh`, uploaded now if missing or stale. The per-instance matrix
    // slots read from `instanceBuffer` (their offsets are set at draw time).
    const Entry& get(const MeshPtr& mesh, uint64_t frame, unsigned instanceBuffer);
    // Frees copies of meshes that no longer exist or were not drawn for `maxIdleFrames`.
    void collect(uint64_t frame, uint64_t maxIdleFrames);
    void clear();

    size_t size() const { return entries_.size(); }
    uint64_t uploads() const { return uploads_; }  // every (re)upload so far

private:
    void upload(Entry& entry, const Mesh& mesh, unsigned instanceBuffer);
    static void release(Entry& entry);

    std::unordered_map<const Mesh*, Entry> entries_;
    uint64_t uploads_ = 0;
};

} // namespace engine
