// The ribbon under lines and trails: flat on the ground, facing up, as wide as asked at every
// point, mitred at bends; and the line and trail components that keep it current.
#include "engine/render/Ribbon.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/LineRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

// Every triangle's normal points up and its corners lie `lift` above the points' height.
void expectFlatAndFacingUp(const Mesh& m, float height) {
    const auto& t = m.subMeshes.at(0);
    ASSERT_EQ(t.size() % 3, 0u);
    for (size_t i = 0; i < t.size(); i += 3) {
        const glm::vec3 n = glm::cross(m.vertices[t[i + 1]] - m.vertices[t[i]], m.vertices[t[i + 2]] - m.vertices[t[i]]);
        EXPECT_GT(n.y, 0.0f) << "triangle " << i / 3;
    }
    for (const glm::vec3& v : m.vertices) EXPECT_FLOAT_EQ(v.y, height);
}

TEST(RibbonTest, StraightAndBentLinesKeepTheirWidth) {
    Mesh m;
    const std::vector<glm::vec3> straight{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    Ribbon::build(m, straight, 0.5f, {}, 0.02f);
    ASSERT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.subMeshes[0].size(), 12u);
    expectFlatAndFacingUp(m, 0.02f);
    for (size_t i = 0; i < 6; i += 2) EXPECT_NEAR(glm::distance(m.vertices[i], m.vertices[i + 1]), 0.5f, 1e-5f);

    // A right-angle bend: the mitre corner lies on both edges, sqrt(2) half widths out.
    const std::vector<glm::vec3> bend{{0, 1, 0}, {2, 1, 0}, {2, 1, 2}};
    Ribbon::build(m, bend, 0.4f);
    ASSERT_EQ(m.vertices.size(), 6u);
    expectFlatAndFacingUp(m, 1.0f);
    EXPECT_NEAR(glm::distance(m.vertices[2], glm::vec3(2, 1, 0)), 0.2f * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(glm::distance(m.vertices[3], glm::vec3(2, 1, 0)), 0.2f * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(m.bounds.max.x, 2.2f, 1e-5f);
    EXPECT_NEAR(m.bounds.min.z, -0.2f, 1e-5f);

    // Widths per point: the strip narrows to nothing.
    const std::vector<float> widths{1.0f, 0.0f};
    Ribbon::build(m, std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 5}}, 9.0f, widths);
    EXPECT_NEAR(glm::distance(m.vertices[0], m.vertices[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(m.vertices[2], m.vertices[3]), 0.0f, 1e-5f);
}

TEST(RibbonTest, RepeatedPointsAndTooFewPointsGiveNoBrokenTriangles) {
    Mesh m;
    Ribbon::build(m, std::vector<glm::vec3>{{1, 0, 1}}, 0.3f);
    EXPECT_EQ(m.triangleCount(), 0u);
    Ribbon::build(m, std::vector<glm::vec3>{{1, 0, 1}, {1, 0.5f, 1}, {1, 0, 1}}, 0.3f);
    EXPECT_EQ(m.triangleCount(), 0u) << "points on top of each other make no strip";
    // A walk that doubles straight back: no NaN corners.
    Ribbon::build(m, std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 0.3f);
    EXPECT_EQ(m.triangleCount(), 4u);
    for (const glm::vec3& v : m.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
}

TEST(RibbonTest, ALinesRibbonFollowsItsPositions) {
    World world;
    auto* line = world.createObject("Line")->addComponent<LineRenderer>();
    line->width = 0.3f;
    line->lift = 0.05f;
    EXPECT_EQ(line->ribbon()->triangleCount(), 0u);
    for (int i = 0; i < 5; ++i) line->addPosition({float(i), 0.1f, 0.0f});
    const MeshPtr& mesh = line->ribbon();
    EXPECT_EQ(mesh->triangleCount(), 8u);
    const uint64_t revision = mesh->revision();
    EXPECT_EQ(line->ribbon()->revision(), revision) << "unchanged points are not rebuilt";
    line->truncate(3);
    EXPECT_EQ(line->ribbon()->triangleCount(), 4u);
    expectFlatAndFacingUp(*line->ribbon(), 0.15f);
    line->clear();
    EXPECT_EQ(line->ribbon()->triangleCount(), 0u);
}

TEST(RibbonTest, ATrailDropsPointsAsItMovesAndForgetsThemAfterItsTime) {
    World world;
    auto* trail = world.createObject("Trail")->addComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i <= 20; ++i) trail->step({0.1f * float(i), 0, 0}, 0.05 * i);  // 2 units in 1 s
    EXPECT_GE(trail->points().size(), 4u);
    EXPECT_LE(trail->points().size(), 6u);
    EXPECT_EQ(trail->points().back().position, glm::vec3(2, 0, 0)) << "the head rides with the object";
    const Mesh& m = *trail->ribbon();
    ASSERT_GE(m.vertices.size(), 4u);
    EXPECT_NEAR(glm::distance(m.vertices[m.vertices.size() - 2], m.vertices.back()), trail->width, 1e-5f);
    EXPECT_LT(glm::distance(m.vertices[0], m.vertices[1]), trail->width * 0.2f) << "the tail narrows";

    trail->emitting = false;
    trail->step({2, 0, 0}, 1.5);
    EXPECT_LT(trail->points().size(), 4u);
    trail->step({2, 0, 0}, 2.1);
    EXPECT_TRUE(trail->points().empty()) << "points older than the time go";
}

// A sheathed trail with nothing left to show leaves the frame's loop; emitting again, it
// follows its object from the next late update on.
TEST(RibbonTest, AnIdleTrailWakesWhenItEmitsAgain) {
    World world;
    SceneObject* o = world.createObject("Sword");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 0.05f;
    for (int i = 0; i < 3; ++i) {
        o->transform().setPosition({float(i), 0, 0});
        world.tick(1.0f / 60.0f);
    }
    ASSERT_FALSE(trail->points().empty());
    trail->setEmitting(false);
    for (int i = 0; i < 10; ++i) world.tick(1.0f / 60.0f);
    EXPECT_TRUE(trail->points().empty());

    trail->setEmitting(true);
    o->transform().setPosition({5, 0, 0});
    world.tick(1.0f / 60.0f);
    ASSERT_FALSE(trail->points().empty());
    EXPECT_EQ(trail->points().back().position, glm::vec3(5, 0, 0));
}

}  // namespace
