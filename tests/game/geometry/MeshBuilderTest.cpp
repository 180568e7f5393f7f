/*
 * Checks the meshes built from a ground outline: a slab with a flat top and a wider bottom, a thin
 * trigger surface that follows the points, and a bare point cloud. A small world with one object
 * supplies the holders that receive the results, the slab going to the render holder and the
 * trigger surface to the collider. Outlines are given in world space while mesh vertices are
 * relative to the object, so the checks add the object's position back before comparing. Index
 * checks rely on a fixed layout of four vertex rings, with crossing points appended after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/World.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/PolygonHelper.h"

using engine::MeshCollider;
using engine::MeshHolder;
using game::MeshBuilder;

namespace {

// The tolerance applies to each component separately, not to the distance.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// Not normalised: callers use its sign or normalise it themselves. A triangle that runs
// counter-clockwise with X right and Z up points down, as (1, 0, 0) x (0, 0, 1) = (0, -1, 0), so
// upward faces run clockwise in that view.
glm::vec3 faceNormal(const engine::Mesh& m, const uint32_t* t) {
    return glm::cross(m.vertices[t[1]] - m.vertices[t[0]], m.vertices[t[2]] - m.vertices[t[0]]);
}

// Counter-clockwise with X right, Z up.
std::vector<glm::vec3> square(glm::vec3 centre, float half) {
    return {centre + glm::vec3(-half, 0, -half), centre + glm::vec3(half, 0, -half),
            centre + glm::vec3(half, 0, half), centre + glm::vec3(-half, 0, half)};
}

// Takes the points by value, so the caller's outline keeps its order.
std::vector<glm::vec3> reversed(std::vector<glm::vec3> pts) {
    std::reverse(pts.begin(), pts.end());
    return pts;
}

// A builder on an object at `position`, created with the holders asked for.
struct Land {
    // The pointers below refer to things created through this world, so they are usable only as
    // long as the fixture lives.
    engine::World world;
    engine::SceneObject* object = nullptr;
    MeshHolder* filter = nullptr;
    MeshCollider* collider = nullptr;
    MeshBuilder* builder = nullptr;

    explicit Land(glm::vec3 position, bool withFilter = true, bool withCollider = true,
                  engine::MeshPtr outline = nullptr, bool autoBuild = false) {
        // Stays open until the constructor returns. The builder's fields are assigned after the
        // component is added, and the tests of creation and autoBuild depend on the builder acting
        // on those assigned values.
        engine::World::BuildScope scope(world);
        object = world.createObject("Territory");
        object->transform().setPosition(position);
        if (withFilter) {
            filter = object->addComponent<MeshHolder>();
            filter->mesh = outline;
        }
        if (withCollider) collider = object->addComponent<MeshCollider>();
        builder = object->addComponent<MeshBuilder>();
        // Either pointer may be null here; a test that leaves a holder out checks how the builder
        // copes without it.
        builder->meshFilter = filter;
        builder->meshCollider = collider;
        builder->autoBuild = autoBuild;
    }
};

} // namespace

// Side 2 centred on the builder, depth 1, expandFactor 0.5: the whole ring layout.
TEST(MeshBuilder, SlabOfASquareFollowsTheRingLayout) {
    const glm::vec3 c(3, 2, -1);
    Land land(c);
    land.builder->depth = 1;
    land.builder->expandFactor = 0.5f;
    const auto pts = square(c, 1);
    land.builder->ExtrudeSurface(pts);

    ASSERT_TRUE(land.filter->mesh);
    const engine::Mesh& m = *land.filter->mesh;
    // With n outline points, ring A is 0 to n-1, B starts at n, C at 2n and D at 3n. A and B
    // coincide at the top, C and D at the bottom. The doubling lets the flat faces and the sides
    // have separate normals along a shared edge.
    const uint32_t n = 4;
    ASSERT_EQ(m.vertices.size(), 4 * n);
    ASSERT_EQ(m.uv.size(), 4 * n);
    EXPECT_EQ(m.name, "Mesh");
    // The push is depth * expandFactor = 0.5 in length. A corner of the square lies diagonally
    // from the centre, so x and z each get about 0.354.
    const float g = 0.5f / std::sqrt(2.0f);  // 0.5 along the diagonal
    for (uint32_t i = 0; i < n; ++i) {
        const glm::vec3 top(pts[i].x, c.y, pts[i].z);
        const glm::vec3 out = pts[i] - c;
        // The bottom lies at world height -depth, not at depth below the builder: with the builder
        // at y = 2 and depth 1 its local y is -3.
        const glm::vec3 low(pts[i].x + g * glm::sign(out.x), -1.0f, pts[i].z + g * glm::sign(out.z));
        EXPECT_TRUE(near(m.vertices[i] + c, top)) << i;
        EXPECT_TRUE(near(m.vertices[n + i] + c, top)) << i;
        EXPECT_TRUE(near(m.vertices[2 * n + i] + c, low)) << i;
        EXPECT_TRUE(near(m.vertices[3 * n + i] + c, low)) << i;
        for (uint32_t ring = 0; ring < 4; ++ring) {
            const glm::vec3 w = m.vertices[ring * n + i] + c;
            // Texture coordinates are the world x and z of the vertex, so they do not depend on
            // where the object stands.
            EXPECT_NEAR(m.uv[ring * n + i].x, w.x, 1e-5f);
            EXPECT_NEAR(m.uv[ring * n + i].y, w.z, 1e-5f);
        }
    }

    ASSERT_EQ(m.subMeshes.size(), 2u);
    const auto& all = m.subMeshes[0];
    const auto& sides = m.subMeshes[1];
    // For the square that is 36 indices: two triangles on top, two below and two for each of the
    // four sides. The second submesh repeats the sides alone.
    ASSERT_EQ(all.size(), 3u * (2 + 2 + 2 * n));
    // Top on ring A, then the same triangles reversed on ring D, then the sides.
    for (size_t t = 0; t < 6; t += 3) {
        // Reversing the order turns the bottom face downward. A top triangle (0, 1, 2) would come
        // back as (14, 13, 12).
        EXPECT_LT(std::max({all[t], all[t + 1], all[t + 2]}), n);
        EXPECT_EQ(all[6 + t], all[t + 2] + 3 * n);
        EXPECT_EQ(all[6 + t + 1], all[t + 1] + 3 * n);
        EXPECT_EQ(all[6 + t + 2], all[t] + 3 * n);
    }
    std::vector<uint32_t> expectedSides;
    for (uint32_t j = 0; j < n; ++j) {
        // Wraps the last side round to the first point: for j = 3, k is 0 and the two triangles
        // are (4, 11, 7) and (4, 8, 11). The sides use rings B and C only.
        const uint32_t k = (j + 1) % n;
        expectedSides.insert(expectedSides.end(), {n + k, 2 * n + j, n + j, n + k, 2 * n + k, 2 * n + j});
    }
    EXPECT_EQ(sides, expectedSides);
    // The first 12 indices are the two flat faces, six each.
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + 12, all.end()), expectedSides);
    // The bounds must cover the pushed-out bottom ring, which reaches further than the outline by
    // g.
    EXPECT_TRUE(near(m.bounds.min + c, {c.x - 1 - g, -1, c.z - 1 - g}));
    EXPECT_TRUE(near(m.bounds.max + c, {c.x + 1 + g, c.y, c.z + 1 + g}));
}

// Top up, bottom down, every side outward, whichever way the outline runs; concave too.
TEST(MeshBuilder, SlabFacesOutwardForBothOrientations) {
    // The ell is star-shaped from the builder, so its pushed bottom ring stays outside.
    const glm::vec3 c(0.5f, 0.5f, 0.5f);
    const std::vector<glm::vec3> ell = {{0, 0, 0}, {4, 0, 0}, {4, 0, 1}, {1, 0, 1}, {1, 0, 4}, {0, 0, 4}};
    const std::vector<std::vector<glm::vec3>> outlines = {square(c, 1), reversed(square(c, 1)), ell,
                                                          reversed(ell)};
    for (size_t o = 0; o < outlines.size(); ++o) {
        SCOPED_TRACE(o);
        const auto& pts = outlines[o];
        const auto poly = game::PolygonHelper::ToPolygon(pts);
        Land land(c);
        land.builder->depth = 2;
        land.builder->expandFactor = 0.25f;
        const auto mesh = land.builder->ExtrudeSurface(pts);
        // The returned mesh and the one in the holder are the same object, not two equal ones.
        ASSERT_EQ(mesh, land.filter->mesh);
        const engine::Mesh& m = *mesh;
        const uint32_t n = static_cast<uint32_t>(pts.size());
        const auto& all = m.subMeshes[0];
        // Each side takes six indices, and what remains is split evenly between top and bottom. A
        // simple outline of n points gives n - 2 triangles, so the ell with six points has 12
        // indices per face.
        const size_t faceIndices = (all.size() - 6 * n) / 2;
        ASSERT_EQ(faceIndices, 3 * (n - 2));
        for (size_t t = 0; t < faceIndices; t += 3) {
            EXPECT_GT(faceNormal(m, &all[t]).y, 0.0f);
            EXPECT_LT(faceNormal(m, &all[faceIndices + t]).y, 0.0f);
        }
        for (uint32_t i = 0; i < n; ++i) {
            // Nearly vertical normals show that the flat faces share no vertices with the sloping
            // sides, which would tilt them.
            EXPECT_GT(m.normals[i].y, 0.99f);
            EXPECT_LT(m.normals[3 * n + i].y, -0.99f);
        }
        for (size_t t = 2 * faceIndices; t < all.size(); t += 3) {
            const glm::vec3 normal = faceNormal(m, &all[t]);
            EXPECT_GT(normal.y, 0.0f);  // the sides slope outward and down
            // A step along the normal from the middle of its outline edge leaves the territory.
            const size_t j = (t - 2 * faceIndices) / 6;
            // Two triangles, so six indices, belong to each outline edge: offsets 0 and 3 both
            // give edge 0, offsets 6 and 9 edge 1.
            const glm::vec3 mid = (pts[j] + pts[(j + 1) % n]) * 0.5f;
            // The normal is flattened to the ground first, so the whole 0.05 counts sideways. A
            // real step is needed because the midpoint lies on the outline, and a point on the
            // boundary counts as inside.
            const glm::vec3 step = mid + 0.05f * glm::normalize(glm::vec3(normal.x, 0, normal.z));
            EXPECT_FALSE(game::PolygonHelper::IsInsideOf(step, poly)) << "side " << t;
        }
    }
}

TEST(MeshBuilder, BottomRingIsPushedAwayFromTheBuilderByDepthTimesExpandFactor) {
    struct Case {
        float depth, expandFactor, push;
    } cases[] = {{1, 0.5f, 0.5f}, {1, 0, 0}, {4, 0.25f, 1}, {0, 1, 0}, {10, 1, 10}};
    const glm::vec3 c(-2, 1, 5);
    // The first point lies right above the builder and has no direction to be pushed in.
    const std::vector<glm::vec3> pts = {c + glm::vec3(0, 3, 0), c + glm::vec3(3, 0, 0), c + glm::vec3(0, 0, 4)};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << k.depth << " expand " << k.expandFactor);
        Land land(c);
        land.builder->depth = k.depth;
        land.builder->expandFactor = k.expandFactor;
        // The reference outlives the returned pointer; the mesh stays alive because the filter
        // holds it too.
        const engine::Mesh& m = *land.builder->ExtrudeSurface(pts);
        // With three points ring C starts at 6. The first point has no horizontal offset from the
        // builder, so it only drops to the bottom; normalising that zero offset would give NaN.
        EXPECT_TRUE(near(m.vertices[6] + c, {c.x, -k.depth, c.z}));
        // The push lengthens the horizontal distance from the builder: for depth 4 and factor 0.25
        // the point 3 away ends up 4 away.
        EXPECT_TRUE(near(m.vertices[7] + c, {c.x + 3 + k.push, -k.depth, c.z}));
        EXPECT_TRUE(near(m.vertices[8] + c, {c.x, -k.depth, c.z + 4 + k.push}));
        // Ring D repeats ring C for the bottom face.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(near(m.vertices[9 + i], m.vertices[6 + i]));
    }
}

// The slab's top is flat at the builder's height; the trigger surface follows the points.
TEST(MeshBuilder, TriggerSurfaceLiesJustAboveThePointsAndTheSlabTopIgnoresThem) {
    const glm::vec3 c(10, 3, -4);
    Land land(c);
    const std::vector<glm::vec3> pts = {{8, 0.0f, -6}, {13, 0.4f, -6}, {12, -0.3f, -1}, {9, 1.0f, -2}};
    land.builder->ExtrudeSurface(pts);
    land.builder->FillSurface(pts);

    const engine::Mesh& slab = *land.filter->mesh;
    // The first eight vertices are rings A and B. Local height 0 is the builder's own height,
    // whatever heights the points have.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(slab.vertices[i].y, 0.0f, 1e-6f);

    ASSERT_TRUE(land.collider->mesh());
    // What the builder reports as its mesh is the trigger surface, not the slab.
    EXPECT_EQ(land.builder->mesh(), land.collider->mesh());
    const engine::Mesh& surface = *land.collider->mesh();
    ASSERT_EQ(surface.vertices.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_TRUE(near(surface.vertices[i] + c, pts[i] + glm::vec3(0, 0.01f, 0))) << i;
    ASSERT_EQ(surface.subMeshes.size(), 1u);
    ASSERT_EQ(surface.triangleCount(), 2u);
    for (size_t t = 0; t < 6; t += 3) EXPECT_GT(faceNormal(surface, &surface.subMeshes[0][t]).y, 0.0f);
    EXPECT_EQ(surface.normals.size(), pts.size());
    EXPECT_EQ(surface.tangents.size(), pts.size());
    // The highest point is at 1.0 and the surface lies 0.01 above the points.
    EXPECT_NEAR(surface.bounds.max.y + c.y, 1.01f, 1e-5f);
}

// A bow tie: the triangulator adds the crossing point. Both faces and the trigger surface
// keep it, so neither has a hole where the outline crosses.
TEST(MeshBuilder, SelfCrossingOutlineKeepsTheCrossingPoint) {
    const glm::vec3 c(0, 1, 0);
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {2, 0, 2}, {2, 0.4f, 0}, {0, 0.4f, 2}};
    Land land(c);
    land.builder->depth = 1;
    land.builder->expandFactor = 0.5f;
    const engine::Mesh& slab = *land.builder->ExtrudeSurface(pts);
    // Four rings of four, then the crossing point twice: index 16 on the top face and 17 on the
    // bottom.
    ASSERT_EQ(slab.vertices.size(), 4u * 4 + 2);
    EXPECT_TRUE(near(slab.vertices[16] + c, {1, 1, 1}));
    // The added point is treated like an outline point: it drops to -1 and moves 0.5 away from the
    // builder, from (1, 1) to about (1.354, 1.354) in x and z.
    EXPECT_TRUE(near(slab.vertices[17] + c, {1 + 0.5f / std::sqrt(2.0f), -1, 1 + 0.5f / std::sqrt(2.0f)}));
    const auto& all = slab.subMeshes[0];
    // The 24 are the sides, six indices for each of the four original edges; the crossing point
    // adds no side.
    const size_t faceIndices = (all.size() - 24) / 2;
    ASSERT_EQ(faceIndices, 6u);  // one triangle per lobe
    for (size_t t = 0; t < faceIndices; ++t) {
        // The top may use ring A and the crossing point only, the bottom ring D and its
        // counterpart. An index from the other face would stretch a triangle through the slab.
        EXPECT_TRUE(all[t] < 4 || all[t] == 16) << all[t];
        EXPECT_TRUE((all[faceIndices + t] >= 12 && all[faceIndices + t] < 16) || all[faceIndices + t] == 17);
    }

    land.builder->FillSurface(pts);
    const engine::Mesh& surface = *land.builder->mesh();
    ASSERT_EQ(surface.vertices.size(), 5u);
    // On the edges (2, 0.4, 0)-(0, 0.4, 2) and (0, 0, 0)-(2, 0, 2): either height is right.
    const float y = surface.vertices[4].y + c.y;
    // The edges cross in plan but not in height: one runs at 0 and the other at 0.4, and the
    // surface adds 0.01.
    EXPECT_TRUE(std::abs(y - 0.01f) < 1e-4f || std::abs(y - 0.41f) < 1e-4f) << y;
    EXPECT_EQ(surface.triangleCount(), 2u);
}

// Building both meshes at once shares one triangulation; the meshes must be the ones the two
// separate builds give, also for a crossing outline and for a builder without a collider.
TEST(MeshBuilder, BuildingBothSurfacesAtOnceGivesWhatTheSeparateBuildsGive) {
    const std::vector<glm::vec3> bowTie = {{0, 0, 0}, {2, 0, 2}, {2, 0.4f, 0}, {0, 0.4f, 2}};
    const std::vector<std::vector<glm::vec3>> outlines = {square({1, 0, 1}, 2), reversed(square({0, 0, 0}, 1)), bowTie};
    // Compares exactly, without a tolerance. The null check has to be fatal, since the lines after
    // it dereference both meshes; two nulls count as equal, which is what builders without a
    // collider report for the trigger surface.
    auto same = [](const engine::MeshPtr& a, const engine::MeshPtr& b) {
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (!a) return;
        EXPECT_EQ(a->vertices, b->vertices);
        EXPECT_EQ(a->subMeshes, b->subMeshes);
        EXPECT_EQ(a->normals, b->normals);
        EXPECT_EQ(a->uv, b->uv);
    };
    for (bool withCollider : {true, false})
        for (size_t i = 0; i < outlines.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "outline " << i << " collider " << withCollider);
            // Two separate worlds, so that neither build can overwrite the other's meshes.
            Land apart({0, 1, 0}, true, withCollider), together({0, 1, 0}, true, withCollider);
            // Loops over pointers so that the settings reach the two fixtures themselves.
            for (Land* land : {&apart, &together}) {
                land->builder->depth = 1;
                land->builder->expandFactor = 0.5f;
            }
            apart.builder->ExtrudeSurface(outlines[i]);
            apart.builder->FillSurface(outlines[i]);
            together.builder->BuildSurfaces(outlines[i]);
            same(apart.filter->mesh, together.filter->mesh);
            same(apart.builder->mesh(), together.builder->mesh());
            if (withCollider) {
                EXPECT_EQ(together.collider->mesh(), together.builder->mesh());
            }
        }
}

// The builder stays enabled only with both holders present, and then starts out reporting the
// filter's mesh as its own.
TEST(MeshBuilder, CreationTakesTheOutlineOrDisablesTheBuilder) {
    auto outline = std::make_shared<engine::Mesh>();
    outline->vertices = square({0, 0, 0}, 1);
    struct Case {
        bool filter, collider, enabled;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << k.filter << " collider " << k.collider);
        Land land({0, 0, 0}, k.filter, k.collider, outline);
        EXPECT_EQ(land.builder->enabled(), k.enabled);
        EXPECT_EQ(land.builder->mesh(), k.enabled ? outline : nullptr);

        const auto pts = square({0, 0, 0}, 2);
        land.builder->FillSurface(pts);
        // A disabled builder ignores the request: its mesh stays null, and so does the mesh of a
        // collider that is there.
        EXPECT_EQ(land.builder->mesh(), k.enabled ? land.collider->mesh() : engine::MeshPtr());
        if (land.collider) EXPECT_EQ(land.collider->mesh() != nullptr, k.enabled);
        // The slab is built all the same.
        const auto slab = land.builder->ExtrudeSurface(pts);
        // Extruding works without either holder; the result is then available only through the
        // return value.
        EXPECT_EQ(slab->vertices.size(), 16u);
        if (land.filter) EXPECT_EQ(land.filter->mesh, slab);
    }
}

// The outline mesh is drawn relative to its object, so the slab built from it lines up.
TEST(MeshBuilder, AutoBuildExtrudesTheOutlineWhereItIsDrawn) {
    const glm::vec3 c(5, 0, -3);
    auto outline = std::make_shared<engine::Mesh>();
    outline->vertices = square({1, 0, 1}, 1);
    Land land(c, true, true, outline, true);
    // Building has already happened by the time the fixture is constructed, so the holder no
    // longer has the outline.
    ASSERT_NE(land.filter->mesh, outline);
    const engine::Mesh& slab = *land.filter->mesh;
    ASSERT_EQ(slab.vertices.size(), 16u);
    for (size_t i = 0; i < 4; ++i) {
        // The outline is in the object's space while extrusion expects world points, so it has to
        // be moved out and back again. Unconverted, the slab would be off by the object's
        // position.
        EXPECT_TRUE(near(slab.vertices[i], outline->vertices[i])) << i;
        // The texture coordinates show the world position: the corner at local x = 0 gets 5.
        EXPECT_NEAR(slab.uv[i].x, outline->vertices[i].x + c.x, 1e-5f);
    }
    // Automatic building makes the slab alone, so the builder's own mesh is still the outline.
    EXPECT_EQ(land.builder->mesh(), outline);

    land.builder->FillSurface(square(c, 1));
    // Clearing empties both holders, not just the slab's.
    land.builder->Clear();
    EXPECT_FALSE(land.filter->mesh);
    EXPECT_FALSE(land.collider->mesh());
}

TEST(MeshBuilder, MeshFromPointsIsABarePointCloudInTheFrame) {
    engine::World world;
    engine::SceneObject* frame = world.createObject("Burst");
    frame->transform().setPosition({1, 2, 3});
    // With a turn and a scale as well as a shift, merely subtracting the position would not give
    // the right local points.
    frame->transform().setLocalEulerAngles({0, 90, 0});
    frame->transform().setLocalScale({2, 2, 2});
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {4, 1, 4}, {-2, 0, 3}};

    const auto mesh = MeshBuilder::MeshFromPoints(pts, frame->transform(), 0.3f);
    ASSERT_EQ(mesh->vertices.size(), 5u);
    // Vertices, normals and bounds are filled in although nothing is drawn as a triangle.
    EXPECT_EQ(mesh->triangleCount(), 0u);
    EXPECT_EQ(mesh->normals.size(), 5u);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_TRUE(near(mesh->vertices[i], frame->transform().inverseTransformPoint(pts[i]))) << i;
        EXPECT_TRUE(near(frame->transform().transformPoint(mesh->vertices[i]), pts[i])) << i;
    }
    glm::vec3 lo = mesh->vertices[0], hi = lo;
    for (const auto& v : mesh->vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
    // The bounds are taken in the frame's local space, like the vertices, not over the world
    // points passed in.
    EXPECT_TRUE(near(mesh->bounds.min, lo));
    EXPECT_TRUE(near(mesh->bounds.max, hi));

    // No points give an empty mesh rather than a null pointer, so the result can be used without a
    // check.
    const auto empty = MeshBuilder::MeshFromPoints({}, frame->transform(), 0.3f);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(empty->triangleCount(), 0u);
}
