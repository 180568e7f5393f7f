// Procedural animation driven by the animator's parameters: the walk swings legs and arms in
// opposition and bobs the rig by "speed", "Stab" thrusts the right arm once, "Impact" makes
// the rig flinch, "inAir" and "sailing" hold poses, and a rig without joints is left alone.
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderCollector.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

// Signed pitch (degrees about +X) of a joint: where its hanging direction now points.
float pitchOf(const Transform& t) {
    const glm::vec3 down = t.localRotation() * glm::vec3(0, -1, 0);
    return glm::degrees(std::atan2(down.z, -down.y));  // forward swings are positive
}

struct Rig {
    World world;
    Animator* animator = nullptr;
    Transform *body = nullptr, *legL = nullptr, *legR = nullptr, *armL = nullptr, *armR = nullptr;
    Rig() {
        SceneObject* unit = world.createObject("Unit");
        animator = unit->addComponent<Animator>();
        animator->rig = "Body";
        SceneObject* b = world.createObject("Body", unit);
        b->transform().setLocalPosition({0, 0.1f, 0});
        body = &b->transform();
        legL = &world.createObject("LegL", b)->transform();
        legR = &world.createObject("LegR", b)->transform();
        armL = &world.createObject("ArmL", b)->transform();
        armR = &world.createObject("ArmR", b)->transform();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60.0f) animator->animate(1.0f / 60.0f);
    }
};

TEST(AnimatorTest, WalkingSwingsLimbsInOppositionAndBobsWithSpeed) {
    Rig still;
    still.run(1.0f);
    EXPECT_NEAR(pitchOf(*still.legL), 0.0f, 1e-3f);
    EXPECT_NEAR(still.body->localPosition().y, 0.1f, 1e-5f) << "standing still does not bob";

    Rig walk;
    walk.animator->setFloat("speed", 1.0f);
    float widest = 0.0f, highest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        walk.run(1.0f / 60.0f);
        EXPECT_NEAR(pitchOf(*walk.legL), -pitchOf(*walk.legR), 1e-2f);
        EXPECT_NEAR(pitchOf(*walk.armL), -pitchOf(*walk.armR), 1e-2f);
        // The left arm swings with the right leg.
        EXPECT_LE(pitchOf(*walk.armL) * pitchOf(*walk.legL), 1e-3f);
        widest = std::max(widest, std::abs(pitchOf(*walk.legL)));
        highest = std::max(highest, walk.body->localPosition().y - 0.1f);
    }
    EXPECT_NEAR(widest, walk.animator->legSwing, 2.0f);
    EXPECT_NEAR(highest, walk.animator->bobHeight, 0.01f);

    Rig slow;
    slow.animator->setFloat("speed", 0.3f);
    float slowWidest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        slow.run(1.0f / 60.0f);
        slowWidest = std::max(slowWidest, std::abs(pitchOf(*slow.legL)));
    }
    EXPECT_NEAR(slowWidest, 0.3f * slow.animator->legSwing, 2.0f) << "a slow walk swings less";
}

TEST(AnimatorTest, TriggersPlayOnceAndPosesHoldWhileTheirBoolIsSet) {
    Rig r;
    r.animator->setTrigger("Stab");
    r.run(r.animator->stabTime * 0.5f);
    EXPECT_FALSE(r.animator->isTriggerSet("Stab")) << "a trigger is used up when it plays";
    EXPECT_NEAR(pitchOf(*r.armR), r.animator->stabAngle, 5.0f) << "the right arm thrusts forward";
    EXPECT_NEAR(pitchOf(*r.armL), 0.0f, 1e-3f);
    r.run(r.animator->stabTime);
    EXPECT_NEAR(pitchOf(*r.armR), 0.0f, 1e-3f) << "and comes back";

    r.animator->setTrigger("Impact");
    r.run(r.animator->flinchTime * 0.5f);
    const glm::vec3 up = r.body->localRotation() * glm::vec3(0, 1, 0);
    EXPECT_LT(up.z, -0.2f) << "the body leans back";
    r.run(r.animator->flinchTime);
    EXPECT_NEAR((r.body->localRotation() * glm::vec3(0, 1, 0)).z, 0.0f, 1e-3f);

    for (const char* pose : {"inAir", "sailing"}) {
        SCOPED_TRACE(pose);
        Rig p;
        p.animator->setFloat("speed", 1.0f);
        p.animator->setBool(pose, true);
        p.run(2.0f);
        EXPECT_GT(pitchOf(*p.legL), 30.0f) << "legs forward";
        EXPECT_NEAR(pitchOf(*p.legL), pitchOf(*p.legR), 1.0f) << "together: no walking";
        EXPECT_GT(pitchOf(*p.armL), 30.0f);
        EXPECT_NEAR(p.body->localPosition().y, 0.1f, 1e-3f) << "no bob";
    }
}

TEST(AnimatorTest, ARigWithoutJointsIsLeftAloneAndJointsMadeLaterAreFound) {
    World world;
    SceneObject* unit = world.createObject("Unit");
    auto* animator = unit->addComponent<Animator>();
    animator->setFloat("speed", 1.0f);
    animator->setTrigger("Stab");
    unit->transform().setLocalPosition({1, 2, 3});
    animator->animate(0.1f);
    EXPECT_EQ(unit->transform().localPosition(), glm::vec3(1, 2, 3)) << "no joints: nothing moves";
    EXPECT_FALSE(animator->isTriggerSet("Stab"));

    Transform& leg = world.createObject("LegL", unit)->transform();
    for (int i = 0; i < 20; ++i) animator->animate(1.0f / 60.0f);
    EXPECT_GT(std::abs(pitchOf(leg)), 1.0f);
}

}  // namespace

namespace {

// In the frame loop the walk moves on every frame, but the joints take their pose only when a
// picture is collected: headless, nothing reads them.
TEST(AnimatorTest, TheFrameLoopPosesTheRigOnlyForAPicture) {
    Rig rig;
    SceneObject* camera = rig.world.createObject("Camera");
    camera->addComponent<Camera>();
    camera->transform().setPosition({0, 1, -5});
    rig.animator->setFloat("speed", 1.0f);
    for (int i = 0; i < 20; ++i) rig.world.tick(1.0f / 60.0f);
    EXPECT_EQ(pitchOf(*rig.legL), 0.0f);
    EXPECT_EQ(rig.body->localPosition().y, 0.1f);

    // The same twenty frames through animate() give the pose a picture must show.
    Rig direct;
    direct.animator->setFloat("speed", 1.0f);
    direct.run(20.0f / 60.0f);
    ASSERT_GT(std::abs(pitchOf(*direct.legL)), 1.0f);

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(rig.world, 1.0f, frame);
    EXPECT_NEAR(pitchOf(*rig.legL), pitchOf(*direct.legL), 1e-3f);
    EXPECT_NEAR(pitchOf(*rig.armR), pitchOf(*direct.armR), 1e-3f);
    EXPECT_NEAR(rig.body->localPosition().y, direct.body->localPosition().y, 1e-5f);
}

}  // namespace
