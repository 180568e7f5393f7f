/*
 * Checks jump tweens by sampling the object after each frame. The first test compares the path
 * with the straight line from start to end, so the arc shows up as lift above that line. The
 * second puts a scale inside a running jump and checks that completion waits for the longer of the
 * two.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TweenFixture.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {
using JumpTweenTest = TweenFixture;
}

TEST_F(JumpTweenTest, ArcsReachTheHeightAndLandExactlyOnTheEnd) {
    struct Case {
        const char* name;
        glm::vec3 start, end;
        float height;
        int count;
    };
    const Case cases[] = {
        {"one jump", {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 2.0f, 1},
        {"two jumps downhill", {1.0f, 3.0f, -1.0f}, {7.0f, 0.0f, 2.0f}, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        o->transform().setPosition(c.start);
        tweens.jump(*o, c.end, c.height, c.count, 1.0f);
        // Frames of 1/60 s meet each apex (t = (i + 1/2) / count) and landing exactly.
        float apex = 0.0f;
        int landings = 0;
        for (int f = 1; f <= 60; ++f) {
            frames(1);
            const float t = f / 60.0f;
            const glm::vec3 p = o->transform().position();
            const glm::vec3 straight = c.start * (1.0f - t) + c.end * t;
            EXPECT_NEAR(p.x, straight.x, 1e-3f);  // horizontal motion is linear
            EXPECT_NEAR(p.z, straight.z, 1e-3f);
            // Lift is measured from the sloping line, not from the ground, so the downhill case,
            // which ends 3 lower, still gives zero at a landing.
            const float lift = p.y - straight.y;
            EXPECT_GE(lift, -1e-3f);
            apex = std::max(apex, lift);
            // Frame 60 is left out because it is the final landing. With two jumps only frame 30
            // touches the line in between, which gives count - 1 = 1.
            if (f < 60 && lift < 1e-3f) ++landings;
        }
        EXPECT_NEAR(apex, c.height, 1e-3f);
        EXPECT_EQ(landings, c.count - 1);
        EXPECT_EQ(o->transform().position(), c.end);
    }
}

TEST_F(JumpTweenTest, AJumpIsASequenceThatTakesMoreTweens) {
    SceneObject* parent = world.createObject("Carrier");
    // If the jump worked in world space, this offset of 10 would show up in the local position
    // checked below.
    parent->transform().setPosition({10.0f, 0.0f, 0.0f});
    object->transform().setParent(&parent->transform());
    object->transform().setLocalScale(glm::vec3(0.0f));
    int done = 0;
    tweens.jumpLocal(*object, {0.0f, 1.5f, 0.75f}, 1.0f, 1, 0.3f)
        .insert(0.0f, tweens.scale(*object, 1.0f, 0.75f))
        .onComplete([&] { ++done; });
    frames(18);  // the jump is over, the scale is not
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(0.0f, 1.5f, 0.75f));
    EXPECT_LT(object->transform().localScale().x, 1.0f);
    EXPECT_EQ(done, 0);
    // 18 + 27 = 45 frames are the 0.75 s of the inserted scale, which outlasts the 0.3 s jump and
    // so decides when onComplete runs.
    frames(27);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tweens.isTweening(object));
}
