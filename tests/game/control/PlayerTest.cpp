#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/runtime/World.h"
#include "game/control/ConstantInput.h"
#include "game/control/Player.h"

using game::Player;

namespace {

constexpr float kStep = 0.02f;  // one frame, one physics step

// A king on a square of ground (top at y = 0) pushed by a constant wish.
struct KingScene {
    engine::World world;
    engine::SceneObject* king;
    engine::RigidBody* body;
    engine::Animator* animator;
    game::ConstantInput* wish;
    Player* player;

    // `at`: where the king's feet are; a little above the ground keeps friction out of a step.
    explicit KingScene(float groundHalf = 20.0f, glm::vec3 at = {0, 0, 0}) {
        engine::SceneObject* ground = world.createObject("Ground");
        ground->addComponent<engine::BoxCollider>()->size = {2 * groundHalf, 1, 2 * groundHalf};
        ground->transform().setPosition({0, -0.5f, 0});

        wish = world.createObject("Wish")->addComponent<game::ConstantInput>();
        king = world.createObject("King");
        king->transform().setPosition(at);
        body = king->addComponent<engine::RigidBody>();
        body->freezeRotationX = body->freezeRotationZ = true;
        auto* capsule = king->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.2f;
        capsule->center = {0, 0.6f, 0};
        animator = king->addComponent<engine::Animator>();
        player = king->addComponent<Player>();
        player->input = wish;
        player->animator = animator;
        // Casts see only what the physics world already holds; a level is in it before play.
        engine::PhysicsSystem::of(world).sync();
    }

    float horizontalSpeed() const {
        const glm::vec3 v = body->velocity();
        return std::hypot(v.x, v.z);
    }
    glm::vec3 forward() const { return body->rotation() * glm::vec3(0, 0, 1); }
};

} // namespace

// One step of a full wish along +X from rest, the feet just above the ground (found by the
// cast, no friction), with `_speedF` set before the step.
TEST(Player, FirstStepReachesTheSpeedLimit) {
    struct Case {
        const char* name;
        float speedFactor, speedF, speedB, expected;
    };
    const Case cases[] = {
        {"defaults", 1.0f, 0.5f, 0.0f, 5.0f},  // (0 + 25) * 0.25 = 6.25, clamped to 5
        {"outside with a booster", 0.75f, 0.5f, 0.334f, 5.0f * 0.75f * 1.334f},
        {"after a cut", 1.0f, 1.0f, 0.0f, 6.25f},  // the limit 7.5 is not reached
        {"no speed at all", 0.0f, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KingScene s(20.0f, {0, 0.1f, 0});
        s.wish->horizontalSpeed = 1.0f;
        s.player->speedFactor = c.speedFactor;
        s.player->_speedF = c.speedF;
        s.player->_speedB = c.speedB;
        s.world.tick(kStep);
        EXPECT_FALSE(s.player->inAir);
        EXPECT_NEAR(s.horizontalSpeed(), c.expected, 1e-5f);
        EXPECT_NEAR(s.body->velocity().z, 0.0f, 1e-6f);
    }
}

TEST(Player, FreshMoverRunsAtHalfTheLimitAndEasesUpPerFrame) {
    KingScene s(20.0f, {0, 0.1f, 0});
    s.wish->horizontalSpeed = 1.0f;
    EXPECT_EQ(s.player->_speedF, 0.0f);
    s.world.tick(kStep);
    EXPECT_NEAR(s.horizontalSpeed(), 2.5f, 1e-5f);
    EXPECT_NEAR(s.player->_speedF, 0.025f, 1e-7f);
    const float firstSpeed = s.animator->getFloat("speed");
    EXPECT_NEAR(firstSpeed, (2.5f / 7.0f) * 0.5f, 1e-6f);

    s.world.tick(kStep);
    EXPECT_NEAR(s.horizontalSpeed(), 5.0f * 0.525f, 1e-4f);
    EXPECT_NEAR(s.animator->getFloat("speed"), (5.0f * 0.525f / 7.0f + firstSpeed) * 0.5f, 1e-5f);

    // Several physics steps in one frame still ease once.
    s.world.tick(3 * kStep);
    EXPECT_NEAR(s.player->_speedF, 0.5f - 0.5f * std::pow(0.95f, 3.0f), 1e-6f);

    for (int i = 0; i < 100; ++i) s.world.tick(kStep);
    EXPECT_NEAR(s.player->maxSpeed(), 5.0f, 0.02f);
    EXPECT_GT(s.horizontalSpeed(), 4.5f);  // ground friction takes a little each step
    EXPECT_FALSE(s.animator->getBool("inAir"));
}

TEST(Player, WalkingOffAnEdgeKeepsTheRunAndLeavesTheFallToPhysics) {
    KingScene s(2.0f, {1.0f, 0, 0});
    s.wish->horizontalSpeed = 1.0f;
    s.player->_speedF = 0.5f;
    int frames = 0;
    while (!s.player->inAir && frames++ < 200) s.world.tick(kStep);
    ASSERT_TRUE(s.player->inAir);
    EXPECT_TRUE(s.animator->getBool("inAir"));
    EXPECT_FLOAT_EQ(s.player->_damping, s.player->damping / 100.0f);

    // No wish from here: on the ground the run would fall to a quarter every step.
    s.player->input = nullptr;
    for (int i = 0; i < 10; ++i) s.world.tick(kStep);  // clear of the edge
    const float speed = s.horizontalSpeed();
    const float fall = s.body->velocity().y;
    EXPECT_GT(speed, 4.0f);
    s.world.tick(kStep);
    const float k = std::pow(1.0f - 0.005f / 10.0f, 2.0f);
    EXPECT_NEAR(s.horizontalSpeed(), speed * k, 1e-4f);
    EXPECT_NEAR(s.body->velocity().y, fall - 9.81f * kStep, 0.01f);
    EXPECT_LT(fall, -1.0f);
}

TEST(Player, FacingTurnsAFifthOfTheWayPerStepAndHoldsWithoutAWish) {
    {
        KingScene s(20.0f, {0, 0.1f, 0});
        s.wish->horizontalSpeed = 1.0f;
        s.player->_speedF = 0.5f;
        s.world.tick(kStep);  // from facing +Z towards +X: 18 degrees
        const float a = 18.0f * std::numbers::pi_v<float> / 180.0f;
        EXPECT_NEAR(s.forward().x, std::sin(a), 1e-3f);
        EXPECT_NEAR(s.forward().z, std::cos(a), 1e-3f);
        for (int i = 0; i < 60; ++i) s.world.tick(kStep);
        EXPECT_NEAR(s.forward().x, 1.0f, 1e-3f);
    }
    {
        KingScene s;
        const glm::quat facing = glm::angleAxis(2.0f, glm::vec3(0, 1, 0));
        s.body->setRotation(facing);
        s.player->input = s.king->addComponent<game::ConstantInput>();  // zero wish
        for (int i = 0; i < 60; ++i) s.world.tick(1.0f / 60.0f);
        EXPECT_NEAR(std::abs(glm::dot(s.body->rotation(), facing)), 1.0f, 1e-5f);
    }
}

TEST(Player, OnASlopeTheGroundNormalFollowsAFifthOfTheWayPerStep) {
    KingScene s(20.0f, {0, 0.1f, 0});
    engine::SceneObject* ground = s.world.find("Ground");
    const glm::quat tilt = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1));
    ground->transform().setRotation(tilt);
    ground->transform().setPosition(tilt * glm::vec3(0, -0.5f, 0));
    engine::PhysicsSystem::of(s.world).sync();
    const glm::vec3 slope = tilt * glm::vec3(0, 1, 0);
    const glm::vec3 up{0, 1, 0};
    glm::vec3 expected = up;
    for (int i = 0; i < 3; ++i) {
        s.world.tick(kStep);
        expected += (slope - expected) * Player::T;
        EXPECT_NEAR(glm::distance(s.player->groundNormal, expected), 0.0f, 1e-4f) << "step " << i;
    }
    // Walking along the slope, the facing leans with the normal.
    s.wish->horizontalSpeed = 1.0f;
    s.player->_speedF = 0.5f;
    for (int i = 0; i < 40; ++i) s.world.tick(kStep);
    const glm::vec3 bodyUp = s.body->rotation() * up;
    EXPECT_GT(glm::dot(bodyUp, slope), 0.99f);
}

TEST(Player, AMoverWithoutABodyDoesNothing) {
    engine::World world;
    Player* player = world.createObject("King")->addComponent<Player>();
    for (int i = 0; i < 5; ++i) world.tick(kStep);
    EXPECT_EQ(player->body(), nullptr);
    EXPECT_FALSE(player->inAir);
}
