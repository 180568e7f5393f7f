// The follower's numbers: its start/stop factor, the per-axis chase, the heading and local
// variants, the shortest turn and the jump, and the phase it works in.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/runtime/World.h"
#include "game/ui/Follower.h"
#include "game/ui/FollowerConfig.h"

namespace {

using game::Follower;
using game::FollowerConfig;

// Checks the follower's arithmetic by setting up a camera and a target, ticking the world by a
// known time and comparing with numbers worked out by hand. A start factor eases the motion in and
// is squared in the chase, so tests of the other factors set it to 1 first. Follow and LookAt give
// the targets, the config holds speeds and base offsets, and the follower adds offsets of its own.
// ApplyTransform and Synchronize jump straight to the goal without a tick.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A follower (phase Normal) with its config on one object, and a target, both at the origin.
struct FollowerWorld {
    // Members are built in the order they are declared: the world has to come before the objects
    // made in it, and the camera before its components.
    engine::World world;
    engine::SceneObject* target = world.createObject("Target");
    engine::SceneObject* camera = world.createObject("Camera");
    FollowerConfig* config = camera->addComponent<FollowerConfig>();
    Follower* follower = camera->addComponent<Follower>();

    FollowerWorld() {
        follower->config = config;
        // In this phase one tick is one update with the tick's own dt, which the expected values
        // rely on.
        follower->phase = Follower::UpdatePhase::Normal;
    }
    void frame(float dt = 0.1f) { world.tick(dt); }
};

TEST(Follower, TheStartFactorClimbsFivePercentOfTheRestPerUpdateAndTheChaseUsesItSquared) {
    FollowerWorld w;
    w.target->transform().setPosition({10, 0, 0});
    w.config->movementSpeed = glm::vec3(1.0f);
    w.follower->Follow(w.target);
    // s grows by (1 - s) * 0.05: 0.05, then 0.05 + 0.95 * 0.05 = 0.0975, then 0.0975 + 0.9025 *
    // 0.05 = 0.142625. The first move is 10 * 0.1 * 0.0025 = 0.0025.
    const float expected[] = {0.05f, 0.0975f, 0.142625f};
    float x = 0.0f;
    for (float s : expected) {
        w.frame(0.1f);
        EXPECT_NEAR(w.follower->speedCoeff, s, 1e-6f);
        // Factor dt * s^2 * speed of the rest of the way.
        x += (10.0f - x) * 0.1f * s * s;
        EXPECT_NEAR(w.camera->transform().position().x, x, 1e-5f);
    }
    EXPECT_LT(w.camera->transform().position().x, 0.05f) << "three updates after a start cover under half a percent";

    // Waiting while still enabled: it eases back toward 0 the same way.
    w.follower->state = Follower::State::Waiting;
    w.frame();
    EXPECT_NEAR(w.follower->speedCoeff, 0.142625f * 0.95f, 1e-6f);
}

TEST(Follower, ChasesEachAxisAtItsOwnRate) {
    struct Case {
        const char* name;
        glm::vec3 from, target, offset, speed;
        // Scales the speed by b, which grows with the horizontal distance and shrinks with height.
        // The height is not the gap to the target: in "far away at height 10" both are level, and
        // a gap of 0 would make b 26 instead of 13.5.
        bool byDistance;
        glm::vec3 expected;
    };
    const Case cases[] = {
        // dt 0.1: factors 0.1, 0.2 and 4 (clamped to 1) of the way to (10, 2, 5).
        {"per axis", {0, 0, 0}, {10, 0, 5}, {0, 2, 0}, {1, 2, 40}, false, {1, 0.4f, 5}},
        {"still speed", {1, 1, 1}, {10, 0, 5}, {0, 2, 0}, {0, 0, 0}, false, {1, 1, 1}},
        // b = |(3, 0, 4)|^2 / (10 / 10 + 1) + 1 = 13.5: factor 13.5 * 0.1 * 0.1.
        {"far away at height 10", {0, 10, 0}, {3, 10, 4}, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, true, {0.405f, 10, 0.54f}},
        // On the spot horizontally b is 1.
        {"right above", {0, 10, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true, {0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowerWorld w;
        w.camera->transform().setPosition(c.from);
        w.target->transform().setPosition(c.target);
        w.config->positionOffset = c.offset;
        w.config->movementSpeed = c.speed;
        w.config->multiplyByDistance = c.byDistance;
        w.follower->Follow(w.target);
        // At 1 there is no rest left to climb, so the factor stays there and the chase is plain dt
        // * speed.
        w.follower->speedCoeff = 1.0f;
        w.frame(0.1f);
        expectNear(w.camera->transform().position(), c.expected);
    }
}

TEST(Follower, ARelativeOffsetTurnsWithTheTargetsHeadingOnlyWhileAJumpTakesItsWholeRotation) {
    FollowerWorld w;
    w.target->transform().setPosition({2, 1, 3});
    w.target->transform().setEulerAngles({45, 90, 0});  // facing +X, nose down
    w.config->positionOffset = {0, 0, -2};
    w.config->movementIsRelative = true;
    // 100 * 0.1 is clamped to 1, so a single frame arrives at the goal and the position shows the
    // offset alone.
    w.config->movementSpeed = glm::vec3(100.0f);
    w.follower->Follow(w.target);
    w.follower->speedCoeff = 1.0f;
    w.frame();
    // Behind a target that faces +X, on its level: the pitch does not tip the offset.
    expectNear(w.camera->transform().position(), {0, 1, 3});

    // The jump applies the pitch as well: the offset (0, 0, -2) becomes about (-1.41, 1.41, 0),
    // which puts the camera near (0.59, 2.41, 3).
    w.follower->ApplyTransform();
    const glm::vec3 full = glm::vec3(2, 1, 3) + engine::eulerToQuat({45, 90, 0}) * glm::vec3(0, 0, -2);
    expectNear(w.camera->transform().position(), full);
    EXPECT_GT(w.camera->transform().position().y, 2.0f) << "behind and above a target looking down";
}

TEST(Follower, ALocalResultIgnoresTheParentsTurnAndScale) {
    FollowerWorld w;
    engine::SceneObject* rig = w.world.createObject("Rig");
    rig->transform().setPosition({5, 0, 0});
    rig->transform().setEulerAngles({0, 90, 0});
    rig->transform().setLocalScale(glm::vec3(2.0f));
    w.camera->transform().setParent(&rig->transform(), false);
    w.target->transform().setPosition({1, 2, 3});
    w.config->transformLocally = true;
    w.config->movementSpeed = glm::vec3(100.0f);
    w.follower->Follow(w.target);
    w.follower->speedCoeff = 1.0f;
    w.frame();
    // Just the parent's position is taken off: (1, 2, 3) - (5, 0, 0). Undoing its turn and scale
    // too would give (-1.5, 1, -2).
    expectNear(w.camera->transform().localPosition(), {-4, 2, 3});
}

TEST(Follower, TurnsTheShortWayAcrossNorthAtItsRate) {
    struct Case {
        float fromYaw, toYaw, expectedYaw;
    };
    // rotationSpeed 5 at dt 0.1: half of the shortest way per update.
    const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {90, 270, 180}, {0, 120, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromYaw) + " toward " + std::to_string(c.toYaw));
        FollowerWorld w;
        w.camera->transform().setEulerAngles({0, c.fromYaw, 0});
        // Yaw 0 faces +Z and yaw 90 faces +X, hence sine for X and cosine for Z.
        const float a = glm::radians(c.toYaw);
        w.target->transform().setPosition(glm::vec3(std::sin(a), 0, std::cos(a)) * 10.0f);
        w.config->rotationSpeed = {0, 5, 0};
        w.follower->LookAt(w.target);
        w.follower->speedCoeff = 1.0f;
        w.frame(0.1f);
        const float yaw = w.camera->transform().eulerAngles().y;
        // Compare on the circle: 0 and 360 are the same heading.
        EXPECT_NEAR(std::remainder(yaw - c.expectedYaw, 360.0f), 0.0f, 0.05f) << "yaw " << yaw;
    }
}

TEST(Follower, TheLookOffsetTurnsWithTheLookTargetWhenRelative) {
    FollowerWorld w;
    w.camera->transform().setPosition({0, 10, -10});
    w.target->transform().setEulerAngles({0, 90, 0});
    w.config->rotationOffset = {0, 0, 3};
    w.follower->LookAt(w.target);
    EXPECT_NEAR(glm::distance(w.follower->AimPoint(), glm::vec3(0, 0, 3)), 0.0f, 1e-5f);
    // The aim point is worked out from the config on the call, so the switch counts without a
    // tick. A heading of 90 degrees turns (0, 0, 3) into (3, 0, 0).
    w.config->rotationIsRelative = true;
    EXPECT_NEAR(glm::distance(w.follower->AimPoint(), glm::vec3(3, 0, 0)), 0.0f, 1e-5f);
    w.follower->ApplyTransform();
    const glm::vec3 along = glm::normalize(glm::vec3(3, 0, 0) - glm::vec3(0, 10, -10));
    EXPECT_NEAR(glm::dot(w.camera->transform().forward(), along), 1.0f, 1e-5f);
}

TEST(Follower, DynamicSpeedSetsHowFastItsOwnOffsetsTakeEffect) {
    struct Case {
        float dynamicSpeed;
        float appliedAfterOne;  // of the way from 0 to the new offset
        float coeffAfterOne;    // from 0.5, following
    };
    // The climb is scaled as well: 0.5 + 0.5 * 0.05 * 0.5 = 0.5125 at half speed. A negative speed
    // counts as 0, so the offsets do not run away from their goal. Follow is not called here, so a
    // new follower already counts as following.
    const Case cases[] = {{1, 1, 0.525f}, {0.5f, 0.5f, 0.5125f}, {0, 0, 0.5f}, {-3, 0, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dynamicSpeed);
        FollowerWorld w;
        w.config->dynamicSpeed = c.dynamicSpeed;
        w.frame();  // the applied offsets start as the wanted ones, here zero
        // Set after the first frame, since that frame moves the factor itself.
        w.follower->speedCoeff = 0.5f;
        w.follower->positionOffset = {0, 4, 0};
        w.follower->rotationOffset = {2, 0, 0};
        w.frame();
        EXPECT_NEAR(w.follower->_positionOffset.y, 4.0f * c.appliedAfterOne, 1e-6f);
        EXPECT_NEAR(w.follower->_rotationOffset.x, 2.0f * c.appliedAfterOne, 1e-6f);
        EXPECT_NEAR(w.follower->speedCoeff, c.coeffAfterOne, 1e-6f);
    }
}

TEST(Follower, AStoppedFollowerDoesNoWorkUntilResumed) {
    FollowerWorld w;
    w.target->transform().setPosition({10, 0, 0});
    w.follower->Follow(w.target);
    w.follower->LookAt(w.target);

    for (int i = 0; i < 5; ++i) w.frame();
    w.follower->Stop();
    EXPECT_FALSE(w.follower->enabled());
    EXPECT_EQ(w.follower->state, Follower::State::Waiting);
    EXPECT_EQ(w.follower->speedCoeff, 0.0f);
    const glm::vec3 held = w.camera->transform().position();
    // Moves the target while the follower is stopped, so any update still running would show up as
    // a changed camera position.
    w.target->transform().setPosition({-10, 0, 5});
    for (int i = 0; i < 5; ++i) w.frame();
    EXPECT_EQ(w.camera->transform().position(), held);

    // The start is gentle again: the factor climbs from 0 to 0.05, not on from the 1 - 0.95^5 =
    // 0.226 it had reached before the stop.
    w.follower->Resume();
    EXPECT_TRUE(w.follower->enabled());
    EXPECT_EQ(w.follower->state, Follower::State::Following);
    w.frame();
    EXPECT_NEAR(w.follower->speedCoeff, 0.05f, 1e-6f);
    EXPECT_NE(w.camera->transform().position(), held);
}

TEST(Follower, WithoutTargetsOrConfigItStaysAsItIs) {
    FollowerWorld w;
    w.camera->transform().setPosition({1, 2, 3});
    w.camera->transform().setEulerAngles({10, 20, 0});
    const glm::quat turned = w.camera->transform().rotation();
    w.follower->ApplyTransform();
    for (int i = 0; i < 3; ++i) w.frame();
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::dot(w.camera->transform().rotation(), turned), 1.0f, 1e-6f);

    w.follower->Follow(w.target);
    // Now there is a target but no config. The camera stands away from the target, so a chase with
    // leftover speeds would move it.
    w.follower->config = nullptr;
    w.frame();
    EXPECT_EQ(w.camera->transform().position(), glm::vec3(1, 2, 3));
}

TEST(Follower, EachUpdatePhaseRunsAtItsOwnRate) {
    struct Case {
        Follower::UpdatePhase phase;
        float coeffAfterOneFrame;  // a frame of 0.1 s: one update, or five physics steps of 0.02
    };
    // An update adds 5% of the rest whatever its length, so over the same 0.1 s the five fixed
    // steps reach about 0.226 and the single update 0.05.
    const Case cases[] = {{Follower::UpdatePhase::Normal, 0.05f},
                          {Follower::UpdatePhase::Late, 0.05f},
                          {Follower::UpdatePhase::Fixed, 1.0f - std::pow(0.95f, 5.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        FollowerWorld w;
        w.follower->phase = c.phase;
        w.frame(0.1f);
        EXPECT_NEAR(w.follower->speedCoeff, c.coeffAfterOneFrame, 1e-5f);
    }
}

TEST(FollowerConfig, SynchronizeJumpsOnlyTheFollowersThatUseIt) {
    FollowerWorld w;
    w.target->transform().setPosition({4, 0, 4});
    w.config->positionOffset = {0, 5, -5};
    w.follower->Follow(w.target);
    auto* second = w.world.createObject("Second")->addComponent<Follower>();
    second->config = w.config;
    second->Follow(w.target);
    // The follower's own offset counts in full in the jump, though no update has run yet: (4, 0,
    // 4) + (0, 5, -5) + (1, 0, 0) = (5, 5, -1).
    second->positionOffset = {1, 0, 0};
    auto* other = w.world.createObject("Other")->addComponent<Follower>();
    other->config = w.world.createObject("Other Config")->addComponent<FollowerConfig>();
    // It has the same target, so staying at the origin shows that the jump goes by config, not by
    // target.
    other->Follow(w.target);

    w.config->Synchronize();
    expectNear(w.camera->transform().position(), {4, 5, -1});
    expectNear(second->transform().position(), {5, 5, -1});
    EXPECT_EQ(other->transform().position(), glm::vec3(0.0f));
}

} // namespace
