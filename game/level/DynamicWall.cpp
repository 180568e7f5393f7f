/*
 * On start, fills the holder with one mesh made of randomly picked pieces, or leaves the holder
 * alone when there is nothing to pick from. GenerateMesh moves a cursor along the object's length,
 * lays each piece at its authored size and then divides the object's scale out. Reset replaces the
 * result with a plain cube.
 */
#include "game/level/DynamicWall.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/RandomExtensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(DynamicWall, [](engine::FieldTable<DynamicWall>& t) {
    t.field("selection", &DynamicWall::selection);
    t.ref("meshFilter", &DynamicWall::meshFilter);
    t.action("Generate Mesh", &DynamicWall::GenerateMesh);
    t.action("Reset", &DynamicWall::Reset);
});

namespace {
// A zero scale would make the pieces infinite: such an axis keeps the pieces as they are.
float inverse(float s) { return std::abs(s) > 1e-6f ? 1.0f / s : 1.0f; }
}  // namespace

void DynamicWall::onStart() { GenerateMesh(); }

void DynamicWall::Reset() {
    if (engine::MeshHolder* holder = meshFilter.get()) holder->setMesh(Cube());
}

void DynamicWall::GenerateMesh() {
    engine::MeshHolder* holder = meshFilter.get();
    if (selection.empty() || !holder) return;
    const glm::vec3 scale = transform().localScale();
    // Equal x and z scales run along z, the axis the pieces are authored along.
    const bool alongX = std::abs(scale.x) > std::abs(scale.z);
    const float L = std::max(std::abs(scale.x), std::abs(scale.z));

    auto wall = std::make_shared<engine::Mesh>();
    wall->name = "Wall";
    std::vector<uint32_t> triangles;
    float s = 0.0f;
    const glm::vec3 unscale{inverse(scale.x), inverse(scale.y), inverse(scale.z)};
    // The cap also ends the loop when pieces have no depth, and a null pick uses up one try. With
    // L = 5 and pieces 2 deep the cursor takes 0, 2 and 4, so the run spans -2.5 to 3.5.
    for (int n = 0; L > 0.0f && n < kMostPieces && s < L; ++n) {
        const engine::MeshPtr piece = RandomExtensions::RandomPick(selection);
        if (!piece) continue;
        // Bounds are recalculated on a copy, so the shared piece stays unchanged.
        engine::Mesh bounded = *piece;
        bounded.recalculateBounds();
        const float depth = bounded.bounds.size().z;
        // The piece's near end at the cursor, the run centred on the object.
        const float shift = -L * 0.5f + s - bounded.bounds.min.z;
        // Taken before this piece's vertices go in: after a first piece of 24 vertices, index 0 of
        // the second becomes 24.
        const auto base = static_cast<uint32_t>(wall->vertices.size());
        for (const glm::vec3& v : piece->vertices) {
            // Along x the piece gets a quarter turn about y. Merely swapping x and z would mirror
            // it and flip its triangles.
            const glm::vec3 laid = alongX ? glm::vec3(v.z + shift, v.y, -v.x) : glm::vec3(v.x, v.y, v.z + shift);
            // At scale.x = 5 a corner at 2.5 is stored as 0.5, and the transform brings it back to
            // 2.5.
            wall->vertices.push_back(laid * unscale);
        }
        for (uint32_t i : piece->allIndices()) triangles.push_back(base + i);
        s += depth;
    }
    wall->subMeshes.push_back(std::move(triangles));
    wall->recalculateBounds();
    wall->recalculateNormals();
    holder->setMesh(std::move(wall));
}

engine::MeshPtr DynamicWall::Cube() {
    auto cube = std::make_shared<engine::Mesh>();
    cube->name = "Cube";
    cube->vertices = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                      {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},   {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
    cube->subMeshes = {{0, 2, 1, 0, 3, 2, 2, 3, 4, 2, 4, 5, 1, 2, 5, 1, 5, 6,
                        0, 7, 4, 0, 4, 3, 5, 4, 7, 5, 7, 6, 0, 6, 7, 0, 1, 6}};
    cube->recalculateNormals();
    cube->recalculateBounds();
    return cube;
}

} // namespace game
