/*
 * Keeps vertex arrays and buffers for meshes, keyed by address. get() compares the cached entry
 * with the mesh and calls upload() when it is new, replaced or at another revision; release()
 * frees the GL objects for get(), collect() and clear(). Entries hold only weak references, so the
 * cache does not keep a mesh alive.
 */
#include "engine/render/gl/GlMeshCache.h"

#include "engine/render/gl/GlApi.h"
#include <glm/mat4x4.hpp>

#include "engine/runtime/Log.h"

namespace engine {

GlMeshCache::~GlMeshCache() { clear(); }

void GlMeshCache::clear() {
    for (auto& [mesh, entry] : entries_) release(entry);
    entries_.clear();
}

void GlMeshCache::release(Entry& entry) {
    if (entry.vertexArray) glDeleteVertexArrays(1, &entry.vertexArray);
    const GLuint buffers[] = {entry.positions, entry.uvs, entry.indices};
    // GL ignores the name 0, so an entry without UVs needs no check.
    glDeleteBuffers(3, buffers);
    entry = Entry{};
}

// `mesh` must not be null. The reference stays good while other meshes are added, until collect()
// or clear() erases the entry.
const GlMeshCache::Entry& GlMeshCache::get(const MeshPtr& mesh, uint64_t frame, unsigned instanceBuffer) {
    auto [it, added] = entries_.try_emplace(mesh.get());
    Entry& entry = it->second;
    // The address may belong to a new mesh if the old one died since we last looked.
    const bool sameMesh = !added && entry.mesh.lock() == mesh;
    if (!sameMesh || entry.revision != mesh->revision()) {
        // release() resets the whole entry, weak pointer included, so it has to run before the
        // mesh is stored.
        if (!added) release(entry);
        entry.mesh = mesh;
        upload(entry, *mesh, instanceBuffer);
    }
    entry.lastUsed = frame;
    return entry;
}

void GlMeshCache::upload(Entry& entry, const Mesh& mesh, unsigned instanceBuffer) {
    ++uploads_;
    entry.revision = mesh.revision();
    const size_t vertexCount = mesh.vertices.size();

    // Indices outside the vertex list would make the GPU read past the buffer: such a
    // sub-mesh is dropped whole, and said once per upload.
    std::vector<uint32_t> indices;
    entry.subMeshes.clear();
    for (const auto& sub : mesh.subMeshes) {
        Range range{static_cast<uint32_t>(indices.size()), 0};
        bool valid = sub.size() >= 3;
        for (uint32_t i : sub) valid = valid && i < vertexCount;
        if (valid) {
            // Cuts a trailing partial triangle: 7 indices give 7 / 3 * 3 = 6.
            range.count = static_cast<uint32_t>(sub.size() / 3 * 3);
            indices.insert(indices.end(), sub.begin(), sub.begin() + range.count);
        } else if (!sub.empty()) {
            Log::warning("[Render] mesh '" + mesh.name + "': sub-mesh with bad indices not drawn");
        }
        // Pushed even when empty, so that positions here match those in mesh.subMeshes.
        entry.subMeshes.push_back(range);
    }

    glGenVertexArrays(1, &entry.vertexArray);
    glBindVertexArray(entry.vertexArray);

    glGenBuffers(1, &entry.positions);
    glBindBuffer(GL_ARRAY_BUFFER, entry.positions);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(glm::vec3)), mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(PositionSlot);
    glVertexAttribPointer(PositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);

    if (mesh.uv.size() == vertexCount && vertexCount > 0) {
        glGenBuffers(1, &entry.uvs);
        glBindBuffer(GL_ARRAY_BUFFER, entry.uvs);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(glm::vec2)), mesh.uv.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(UvSlot);
        glVertexAttribPointer(UvSlot, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    } else {
        glDisableVertexAttribArray(UvSlot);  // reads the constant (0, 0): the texture's corner
    }

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A mat4 attribute takes four vec4 slots, at byte offsets 0, 16, 32 and 48. The divisor of 1
    // moves on per instance, not per vertex.
    for (unsigned c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(ModelSlot + c);
        glVertexAttribPointer(ModelSlot + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(sizeof(glm::vec4) * c));
        glVertexAttribDivisor(ModelSlot + c, 1);
    }

    glGenBuffers(1, &entry.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);

    // The vertex array remembers its element buffer, so it is unbound while that buffer is still
    // attached.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlMeshCache::collect(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // `frame` must not lie behind lastUsed, or the unsigned difference wraps and the entry is
        // freed. With a limit of 600, an entry used at frame 100 survives frame 700 and goes at
        // 701.
        if (it->second.mesh.expired() || frame - it->second.lastUsed > maxIdleFrames) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
