/*
 * Builds walls round rings of 3, 4 and 9 points and checks the mesh given to the collider: vertex
 * layout, fixed height and index order. One builder and collider serve all the rings, so each
 * Build has to replace the mesh before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/runtime/World.h"
#include "game/geometry/WallBuilder.h"

using game::WallBuilder;

TEST(WallBuilder, WallHasTwoTrianglesPerEdgeFromMinusTenToTen) {
    engine::World world;
    engine::SceneObject* object = world.createObject("Walls");
    const glm::vec3 c(2, 1.5f, -3);
    object->transform().setPosition(c);
    auto* collider = object->addComponent<engine::MeshCollider>();
    auto* builder = object->addComponent<WallBuilder>();
    builder->walls = collider;

    for (uint32_t n : {3u, 4u, 9u}) {
        SCOPED_TRACE(n);
        std::vector<glm::vec3> pts;
        for (uint32_t i = 0; i < n; ++i) {
            const float a = 6.2831853f * i / n;
            pts.emplace_back(5 * std::cos(a), 0.2f * i, 5 * std::sin(a));
        }
        builder->Build(pts);
        ASSERT_TRUE(collider->mesh());
        const engine::Mesh& m = *collider->mesh();
        EXPECT_EQ(m.name, "Wall");
        ASSERT_EQ(m.vertices.size(), 2 * n);
        EXPECT_EQ(m.triangleCount(), 2 * n);
        // Vertices are local to the object, so its position is added back. With the object at
        // height 1.5 the local range is -11.5 to 8.5, and the rising heights of the points have no
        // effect.
        EXPECT_NEAR(m.bounds.min.y + c.y, -10.0f, 1e-5f);
        EXPECT_NEAR(m.bounds.max.y + c.y, 10.0f, 1e-5f);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(m.vertices[i].x + c.x, pts[i].x, 1e-5f);
            EXPECT_NEAR(m.vertices[i].z + c.z, pts[i].z, 1e-5f);
            EXPECT_NEAR(m.vertices[i].y + c.y, 10.0f, 1e-5f);
            EXPECT_NEAR(m.vertices[n + i].y + c.y, -10.0f, 1e-5f);
            EXPECT_NEAR(m.vertices[n + i].x, m.vertices[i].x, 1e-6f);
        }
        // Edge j: (bottom j, bottom k, top k), (top j, bottom j, top k).
        const auto& idx = m.subMeshes.at(0);
        // The last edge wraps to point 0. For n = 3 the indices are 5, 3, 0 and 2, 5, 0.
        const uint32_t j = n - 1, k = 0;
        EXPECT_EQ(std::vector<uint32_t>(idx.end() - 6, idx.end()),
                  (std::vector<uint32_t>{n + j, n + k, k, j, n + j, k}));
    }
    // No points still give a mesh, just one without triangles.
    EXPECT_EQ(builder->MakeWalls({})->triangleCount(), 0u);
}
