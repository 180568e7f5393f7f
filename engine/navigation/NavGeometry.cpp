/*
 * Appends one mesh to the build input, shifting its indices past the vertices already stored:
 * after 8 vertices, index 2 becomes 10.
 */
#include "engine/navigation/NavGeometry.h"

namespace engine {

void NavGeometry::add(const std::vector<glm::vec3>& verts, const std::vector<uint32_t>& tris, bool blocks) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    for (uint32_t i : tris) triangles.push_back(base + i);
    blocking.insert(blocking.end(), tris.size() / 3, blocks);
}

} // namespace engine
