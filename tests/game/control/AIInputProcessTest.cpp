/*
 * Checks the direction an AI input component gives out when it has nothing to follow, when it
 * follows a driver and when it falls back on a body's motion. The tests set the driver's wish or
 * the body's velocity, step the world and read dx and dy. The output is expected to be a
 * direction, so its length stays at 1 however weak the wish is.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/control/AIInputProcess.h"
#include "game/control/ConstantInput.h"
#include "tests/game/control/ControlTestWorld.h"

using game::AIInputProcess;
using game::test::ControlTestWorld;

namespace {

struct AIInputFixture : ::testing::Test {
    // Members are initialised in the order they are declared, so the world must stay above the
    // objects created from it.
    ControlTestWorld w;
    engine::SceneObject* king = w.world.createObject("King");
    AIInputProcess* smoother = king->addComponent<AIInputProcess>();
    game::ConstantInput* driver = w.world.createObject("Driver")->addComponent<game::ConstantInput>();

    float length() const { return glm::length(glm::vec2(smoother->dx(), smoother->dy())); }
};

} // namespace

TEST_F(AIInputFixture, NothingToFollowGivesZero) {
    w.frames(10);
    EXPECT_EQ(smoother->dx(), 0.0f);
    EXPECT_EQ(smoother->dy(), 0.0f);
}

TEST_F(AIInputFixture, FollowsTheDriverAtUnitLengthEvenThroughAReversal) {
    smoother->driver = driver;
    driver->horizontalSpeed = 0.1f;  // weak wishes still give a full-length direction
    driver->verticalSpeed = 0.0f;
    for (int i = 0; i < 60; ++i) {
        w.frame();
        ASSERT_NEAR(length(), 1.0f, 1e-5f) << "frame " << i;
    }
    EXPECT_NEAR(smoother->dx(), 1.0f, 1e-4f);

    // The new wish lies 135 degrees away from the old one. Blending the two without normalising
    // would shorten the output on the way, which the length check in the loop would catch.
    driver->horizontalSpeed = -0.5f;
    driver->verticalSpeed = -0.5f;
    for (int i = 0; i < 60; ++i) {
        w.frame();
        ASSERT_NEAR(length(), 1.0f, 1e-5f) << "frame " << i;
    }
    // (-0.5, -0.5) scaled to unit length is about (-0.7071, -0.7071).
    EXPECT_NEAR(smoother->dx(), -0.7071f, 1e-3f);
    EXPECT_NEAR(smoother->dy(), -0.7071f, 1e-3f);
}

TEST_F(AIInputFixture, WithoutAWishItPointsAlongTheBodysMotion) {
    auto* body = king->addComponent<engine::RigidBody>();
    king->addComponent<engine::SphereCollider>()->radius = 0.3f;
    smoother->body = body;
    smoother->driver = driver;  // a zero wish
    for (int i = 0; i < 60; ++i) {
        // The velocity is set again before each frame to hold the drift at 3, while Y is passed
        // through so that falling goes on. World Z must come out as dy, and the fall must not
        // affect the direction.
        body->setVelocity({0.0f, body->velocity().y, 3.0f});  // falling, and drifting along +Z
        w.frame();
    }
    EXPECT_NEAR(smoother->dx(), 0.0f, 1e-3f);
    EXPECT_NEAR(smoother->dy(), 1.0f, 1e-3f);

    smoother->body = nullptr;  // keeps the last recorded motion
    w.frames(10);
    EXPECT_NEAR(smoother->dy(), 1.0f, 1e-3f);
}
