/*
 * Turns a closed boundary into a vertical band of triangles and hands it to the collider; without
 * a collider nothing is built.
 */
#include "game/geometry/WallBuilder.h"

#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Transform.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WallBuilder, [](engine::FieldTable<WallBuilder>& t) {
    t.ref("walls", &WallBuilder::walls);
});

void WallBuilder::Build(std::span<const glm::vec3> points) {
    if (walls) walls->setMesh(MakeWalls(points));
}

engine::MeshPtr WallBuilder::MakeWalls(std::span<const glm::vec3> points) const {
    const uint32_t n = static_cast<uint32_t>(points.size());
    const glm::vec3 c = transform().position();

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Wall";
    mesh->vertices.reserve(2 * n);
    for (const auto& p : points) mesh->vertices.push_back(glm::vec3(p.x, 10.0f, p.z) - c);
    for (const auto& p : points) mesh->vertices.push_back(glm::vec3(p.x, -10.0f, p.z) - c);

    std::vector<uint32_t> indices;
    indices.reserve(6 * n);
    // With no points the loop never runs, so the % n below cannot divide by zero.
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t k = (j + 1) % n;
        // Both triangles of an edge wind the same way, so the band faces one side. With n = 4 the
        // last edge, j = 3, has k = 0 and gives 7, 4, 0 and 3, 7, 0, which closes the band.
        indices.insert(indices.end(), {n + j, n + k, k, j, n + j, k});
    }
    mesh->subMeshes = {std::move(indices)};
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

} // namespace game
