/*
 * Feeds finger and mouse events into the shared input state a frame at a time and checks the touch
 * state that MobileInput publishes through static members. One component at a time is main, and
 * the static readings are taken after each frame has run. Events go in before the tick, so the
 * down and up edges can be read right after the frame that brought them, and are gone one frame
 * later. Each test builds its own world, which clears the input state at both ends.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "game/control/DisabledInput.h"
#include "game/control/MobileInput.h"
#include "tests/game/control/ControlTestWorld.h"

using engine::InputState;
using game::MobileInput;
using game::test::ControlTestWorld;

namespace {

// The expected values are written in this order throughout: touching, moving, down, up.
struct Flags {
    bool touching, moving, down, up;
};

void expectFlags(const Flags& f, const char* when) {
    // The checks sit in one helper, so without this trace a failure would not tell which phase of
    // the touch it belongs to.
    SCOPED_TRACE(when);
    EXPECT_EQ(MobileInput::touching(), f.touching);
    EXPECT_EQ(MobileInput::moving(), f.moving);
    EXPECT_EQ(MobileInput::touchDown(), f.down);
    EXPECT_EQ(MobileInput::touchUp(), f.up);
}

} // namespace

TEST(MobileInput, StartsAtTheScreenCentreAndFirstOneBecomesMainWithAZeroSource) {
    ControlTestWorld w;
    engine::SceneObject* other = w.world.createObject("Other");
    // Added after the world's own component, so it must neither become main nor put a
    // DisabledInput on its object.
    other->addComponent<MobileInput>();
    w.frame();
    EXPECT_EQ(MobileInput::main.get(), w.mobile);
    ASSERT_TRUE(MobileInput::disabled);
    EXPECT_EQ(&MobileInput::disabled->object(), w.inputObject);
    EXPECT_EQ(other->getComponent<game::DisabledInput>(), nullptr);
    EXPECT_EQ(MobileInput::screenSize(), glm::vec2(1080, 1920));
    EXPECT_EQ(MobileInput::touchPoint(), glm::vec2(540, 960));
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(0.0f));
}

TEST(MobileInput, MainGivesWayWhenItsObjectIsGone) {
    ControlTestWorld w;
    w.frame();
    w.world.destroy(w.inputObject);  // as a scene load does
    w.frame();
    EXPECT_FALSE(MobileInput::main);
    engine::SceneObject* o = w.world.createObject("Input");
    auto* next = o->addComponent<MobileInput>();
    // Read straight after the component is added: with main empty, the newcomer takes over without
    // waiting for a frame.
    EXPECT_EQ(MobileInput::main.get(), next);
    EXPECT_EQ(&MobileInput::disabled->object(), o);
}

TEST(MobileInput, TouchLifeGivesOneFrameEdgesAndZeroDisplacementAfterTheEnd) {
    ControlTestWorld w;
    w.frame([](InputState& in) { in.touchDown(1, {100, 200}); });
    expectFlags({true, false, true, false}, "began");
    EXPECT_EQ(MobileInput::anchorPoint(), glm::vec2(100, 200));
    EXPECT_FLOAT_EQ(MobileInput::touchTime(), 1.0f / 60.0f);

    w.frame([](InputState& in) { in.touchMove(1, {160, 120}); });
    expectFlags({true, true, false, false}, "moved");
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(60, -80));

    w.frame();
    expectFlags({true, false, false, false}, "stationary");
    // Displacement is measured from the anchor and not from the last frame, so it stays while the
    // finger rests.
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(60, -80));
    EXPECT_FLOAT_EQ(MobileInput::touchTime(), 3.0f / 60.0f);

    w.frame([](InputState& in) { in.touchUp(1, {170, 120}); });
    expectFlags({false, false, false, true}, "ended");
    EXPECT_EQ(MobileInput::touchPoint(), glm::vec2(170, 120));
    // The last point is kept but the displacement is gone, so a reader of the offset sees rest
    // already in the frame of the lift.
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(0.0f));

    w.frame();
    expectFlags({false, false, false, false}, "idle");
    EXPECT_EQ(MobileInput::touchPoint(), glm::vec2(170, 120));
    // The four frames are began, moved, stationary and ended, so the frame of the lift still
    // counts.
    EXPECT_FLOAT_EQ(MobileInput::touchTime(), 4.0f / 60.0f);  // idle frames do not count
}

TEST(MobileInput, CancelledTouchHasNoUpFrameAndKeepsTheLastPoint) {
    ControlTestWorld w;
    w.frame([](InputState& in) { in.touchDown(1, {100, 200}); });
    w.frame([](InputState& in) { in.touchMove(1, {300, 400}); });
    w.frame([](InputState& in) { in.touchCancel(1); });
    expectFlags({false, false, false, false}, "cancelled");
    EXPECT_EQ(MobileInput::touchPoint(), glm::vec2(300, 400));
    // The anchor moves to the last point, which leaves no displacement behind after a cancel.
    EXPECT_EQ(MobileInput::anchorPoint(), glm::vec2(300, 400));
    w.frame();
    expectFlags({false, false, false, false}, "after");
}

TEST(MobileInput, OnlyTheFirstTouchCounts) {
    ControlTestWorld w;
    w.frame([](InputState& in) { in.touchDown(1, {100, 200}); });
    w.frame([](InputState& in) { in.touchDown(2, {900, 1500}); });
    // The first finger is still touching, but the second one must not raise another down edge.
    expectFlags({true, false, false, false}, "second finger down");
    w.frame([](InputState& in) { in.touchMove(2, {950, 1600}); });
    EXPECT_EQ(MobileInput::touchPoint(), glm::vec2(100, 200));
    EXPECT_FALSE(MobileInput::moving());
}

// A finger jumps by delta in one frame and rests; movement is read after the handler.
TEST(MobileInput, MovementFollowsTheDecayOfTheChasingPoint) {
    struct Case {
        float decay;
        glm::vec2 jumpFrame, nextFrame;  // movement / delta
    };
    // The decay is the share of the gap that the chasing point closes each frame. At 0.8 a fifth
    // is left, then a fifth of that: for an x jump of 100, movement reads 20 and then 4.
    const Case cases[] = {
        {0.8f, {0.2f, 0.2f}, {0.04f, 0.04f}},
        {1.0f, {0.0f, 0.0f}, {0.0f, 0.0f}},  // the chasing point sits on the finger
        {0.0f, {1.0f, 1.0f}, {1.0f, 1.0f}},  // it stays where the touch began
    };
    const glm::vec2 start{200, 300}, delta{100, -50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decay);
        ControlTestWorld w;
        // Set before the touch begins, so that the whole chase runs with the case's value.
        w.mobile->movementDecay = c.decay;
        w.frame([&](InputState& in) { in.touchDown(1, start); });
        w.frame([&](InputState& in) { in.touchMove(1, start + delta); });
        EXPECT_NEAR(MobileInput::movement().x, c.jumpFrame.x * delta.x, 1e-3f);
        EXPECT_NEAR(MobileInput::movement().y, c.jumpFrame.y * delta.y, 1e-3f);
        w.frame();
        EXPECT_NEAR(MobileInput::movement().x, c.nextFrame.x * delta.x, 1e-3f);
        EXPECT_NEAR(MobileInput::movement().y, c.nextFrame.y * delta.y, 1e-3f);
        // A chasing point that never leaves the start makes movement the same as the offset from
        // the anchor.
        if (c.decay == 0.0f) EXPECT_EQ(MobileInput::movement(), MobileInput::displacement());
    }
}

TEST(MobileInput, MouseStandsInForTheFingerWithoutTouches) {
    ControlTestWorld w;
    w.frame([](InputState& in) {
        in.mousePosition({100, 100});
        in.mouseButton(true);
    });
    expectFlags({true, false, true, false}, "pressed");
    EXPECT_EQ(MobileInput::anchorPoint(), glm::vec2(100, 100));
    w.frame([](InputState& in) { in.mousePosition({180, 40}); });
    expectFlags({true, true, false, false}, "dragged");
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(80, -60));
    // Only the button is fed, so the zero displacement comes from the release and not from the
    // pointer moving back.
    w.frame([](InputState& in) { in.mouseButton(false); });
    expectFlags({false, false, false, true}, "released");
    EXPECT_EQ(MobileInput::displacement(), glm::vec2(0.0f));

    // Forced to the touch screen, the mouse is not read.
    w.mobile->forceDeviceScreen = true;
    w.frame([](InputState& in) { in.mouseButton(true); });
    expectFlags({false, false, false, false}, "forced");
}
