#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/control/ConstantInput.h"
#include "game/control/ContinuousInput.h"
#include "game/control/KeyboardInput.h"
#include "tests/game/control/ControlTestWorld.h"

using engine::InputState;
using game::ContinuousInput;
using game::test::ControlTestWorld;

namespace {

struct ContinuousFixture : ::testing::Test {
    ControlTestWorld w;
    ContinuousInput* source = w.world.createObject("King")->addComponent<ContinuousInput>();

    glm::vec2 out() const { return {source->dx(), source->dy()}; }
};

} // namespace

TEST_F(ContinuousFixture, NoTouchEverGivesNothing) {
    w.frames(30);
    EXPECT_EQ(out(), glm::vec2(0.0f));
    EXPECT_FALSE(source->action());
}

TEST_F(ContinuousFixture, SwipeSetsAHeadingThatAFingerAtRestKeepsAndALiftedOneFades) {
    w.frame([](InputState& in) { in.touchDown(1, {540, 500}); });
    // A swipe of a fifth of the screen width to the right.
    w.frame([](InputState& in) { in.touchMove(1, {540 + 216, 500}); });
    w.frames(40);  // resting: movement dies out, the heading stays
    const glm::vec2 held = source->dv;
    // The chased gaps add up to a quarter of the swipe: 0.2 + 0.04 + ... = 0.25 of 216 px.
    EXPECT_NEAR(held.x, 0.05f, 1e-4f);
    EXPECT_NEAR(held.y, 0.0f, 1e-6f);
    w.frames(40);
    EXPECT_EQ(source->dv, held);
    EXPECT_NEAR(source->dx(), held.x, 1e-5f);  // the output has caught up

    w.frame([](InputState& in) { in.touchUp(1, {540 + 216, 500}); });
    EXPECT_TRUE(source->action());
    const float before = source->dx();
    EXPECT_NEAR(source->dv.x, held.x * 0.8f, 1e-6f);
    w.frame();
    EXPECT_FALSE(source->action());
    EXPECT_NEAR(source->dv.x, held.x * 0.64f, 1e-6f);
    // The output follows through the 0.3 blend: a step behind the fading vector.
    EXPECT_NEAR(source->dx(), before + (source->dv.x - before) * 0.3f, 1e-6f);
}

TEST_F(ContinuousFixture, DriverPushesAreIntegratedUpToUnitLength) {
    auto* driver = w.world.createObject("Driver")->addComponent<game::ConstantInput>();
    driver->horizontalSpeed = 0.3f;
    driver->verticalSpeed = 0.4f;
    source->driver = driver;
    source->sensitivity = 1.0f;
    w.frames(60);
    EXPECT_NEAR(glm::length(source->dv), 1.0f, 1e-5f);
    EXPECT_NEAR(source->dx(), 0.6f, 1e-3f);
    EXPECT_NEAR(source->dy(), 0.8f, 1e-3f);

    driver->horizontalSpeed = driver->verticalSpeed = 0.0f;  // no push: the vector fades
    w.frame();
    EXPECT_NEAR(glm::length(source->dv), 0.8f, 1e-5f);
}

TEST_F(ContinuousFixture, DragsCountTheSameAlongBothAxes) {
    // Drags of one length in four directions on a portrait screen: equal pushes along the drag.
    const glm::vec2 drags[] = {{216, 0}, {0, 216}, {-153, 153}, {153, -153}};
    for (glm::vec2 d : drags) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y);
        source->dv = source->ndv = glm::vec2(0.0f);
        w.frame([](InputState& in) { in.touchDown(1, {540, 900}); });
        w.frame([d](InputState& in) { in.touchMove(1, glm::vec2(540, 900) + d); });
        w.frames(40);
        EXPECT_NEAR(glm::length(source->dv), 0.25f * glm::length(d) / 1080.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(glm::normalize(source->dv), glm::normalize(d)), 1.0f, 1e-5f);
        w.frame([d](InputState& in) { in.touchUp(1, glm::vec2(540, 900) + d); });
        w.frames(2);
    }
}

TEST_F(ContinuousFixture, AFallbackSteersWhileNoFingerIsDown) {
    using Key = InputState::Key;
    auto* keys = w.world.createObject("Keys")->addComponent<game::KeyboardInput>();
    source->fallback = keys;
    w.frames(20, 1.0f / 60.0f);
    w.frame([](InputState& in) { in.key(Key::Right, true); });
    w.frames(20);
    EXPECT_NEAR(source->dx(), 1.0f, 1e-3f);
    EXPECT_NEAR(source->dy(), 0.0f, 1e-3f);
    // A finger on the screen takes over: the resting finger keeps the heading it had.
    w.frame([](InputState& in) { in.touchDown(1, {540, 900}); });
    w.frame([](InputState& in) { in.touchMove(1, {540, 900 + 400}); });
    w.frames(40);
    EXPECT_GT(source->dy(), 0.05f);
    EXPECT_LT(source->dx(), 0.999f) << "the drag upward turns the heading";
    w.frame([](InputState& in) { in.touchUp(1, {540, 1300}); in.key(Key::Right, false); });
    w.frames(60);
    EXPECT_NEAR(glm::length(glm::vec2(source->dx(), source->dy())), 0.0f, 1e-3f) << "keys up, finger up: it fades";
}
