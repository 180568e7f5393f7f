// The drop of a flat square straight down finds what the general box cast finds: the same
// collider, as far down, over slopes, mesh edges, spheres, boxes and what the square starts in.
// Its normal is the surface's own (the box cast's wanders towards the square's edges).
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsMeshes.h"

using namespace engine;

namespace {

constexpr int kLand = 7;

enum class Normal { Slope, Up, Ball, General };

struct DropCase {
    const char* name;
    glm::vec3 from;
    glm::vec2 half;
    float turn;  // about the vertical, radians
    float depth;
    bool includeTriggers;
    Normal normal;  // what the hit's normal must be, when there is a hit
};

TEST(DropCast, FindsWhatTheGeneralBoxCastFinds) {
    PhysicsWorld world;
    // A slope rising along x (y = 0.25 x), ending at x = 4; a trigger square of land above part
    // of it; a ball and a crate on it.
    auto slope = physics_meshes::grid(-4, -4, 4, 4, 0.0f, 6);
    for (glm::vec3& v : slope.vertices) v.y = 0.25f * v.x;
    const ColliderId ground = world.addCollider({}, ColliderDesc::mesh(slope.vertices, slope.indices));
    const auto square = physics_meshes::grid(-3, 1, -1, 3, -0.3f, 2);
    const ColliderId land =
        world.addCollider({}, ColliderDesc::mesh(square.vertices, square.indices).onLayer(kLand).asTrigger());
    const ColliderId ball = world.addCollider({}, ColliderDesc::sphere(0.5f).at({2, 1, -2}));
    const ColliderId crate =
        world.addCollider({}, ColliderDesc::box({0.4f, 0.3f, 0.4f}).at({-2, 0, -2}).rotated(glm::angleAxis(0.4f, glm::vec3(0, 1, 0))));

    const DropCase cases[] = {
        {"on the slope", {0.3f, 1, 0.2f}, {0.1f, 0.1f}, 0.0f, 2, false, Normal::Slope},
        {"turned on the slope", {1.7f, 1, -0.6f}, {0.3f, 0.1f}, 0.9f, 2, false, Normal::Slope},
        {"over a mesh corner", {0.0f, 1, 0.0f}, {0.2f, 0.2f}, 0.3f, 2, false, Normal::Slope},
        {"half over the slope's end", {4.05f, 2, 0}, {0.1f, 0.1f}, 0.0f, 2, false, Normal::Slope},
        {"past the slope's end", {4.3f, 2, 0}, {0.1f, 0.1f}, 0.0f, 2, false, Normal::Slope},
        {"out of reach", {0.5f, 2, 0.5f}, {0.1f, 0.1f}, 0.0f, 1, false, Normal::Slope},
        {"the ball's top", {2, 2, -2}, {0.1f, 0.1f}, 0.0f, 2, false, Normal::Ball},
        {"the ball's side", {2.38f, 2, -1.8f}, {0.1f, 0.1f}, 0.5f, 2, false, Normal::Ball},
        {"inside the ball", {2, 1.2f, -2}, {0.1f, 0.1f}, 0.0f, 3, false, Normal::Slope},
        {"the crate", {-2.1f, 1, -1.9f}, {0.1f, 0.1f}, 0.2f, 2, false, Normal::General},
        {"land, not asked for", {-2, 0.5f, 2}, {0.2f, 0.2f}, 0.0f, 2, false, Normal::Slope},
        {"land", {-2, 0.5f, 2}, {0.2f, 0.2f}, 0.0f, 2, true, Normal::Up},
    };
    const glm::vec3 slopeNormal = glm::normalize(glm::vec3(-0.25f, 1, 0));
    int hits = 0;
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat turn = glm::angleAxis(c.turn, glm::vec3(0, 1, 0));
        const QueryFilter filter(QueryFilter::kDefaultMask | 1u << kLand, c.includeTriggers);
        const auto general = world.boxCast(c.from, {c.half.x, 0, c.half.y}, turn, {0, -1, 0}, c.depth, filter);
        const auto drop = world.dropCast(c.from, c.half, turn, c.depth, filter);
        ASSERT_EQ(drop.has_value(), general.has_value());
        if (!drop) continue;
        ++hits;
        EXPECT_EQ(drop->collider, general->collider);
        EXPECT_NEAR(drop->distance, general->distance, 5e-3f);
        EXPECT_NEAR(drop->point.y, c.from.y - drop->distance, 1e-3f);
        glm::vec3 want = general->normal;
        if (c.normal == Normal::Slope) want = slopeNormal;
        if (c.normal == Normal::Up) want = {0, 1, 0};
        if (c.normal == Normal::Ball) want = (drop->point - glm::vec3(2, 1, -2)) / 0.5f;
        EXPECT_LT(glm::length(drop->normal - want), 0.02f) << drop->normal.x << "," << drop->normal.y << "," << drop->normal.z;
    }
    EXPECT_EQ(hits, 10) << "the table covers hits and misses";
    (void)ground, (void)land, (void)ball, (void)crate;
}

} // namespace
