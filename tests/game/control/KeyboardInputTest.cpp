/*
 * Presses keys through the shared input state and reads back the axes, angle and action that the
 * keyboard component holds after the frame. The worlds are built without the touch component. Each
 * one clears the shared state when built and when destroyed, so keys held in one case cannot leak
 * into the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/control/KeyboardInput.h"
#include "tests/game/control/ControlTestWorld.h"

using engine::InputState;
using Key = engine::InputState::Key;
using game::KeyboardInput;
using game::test::ControlTestWorld;

TEST(KeyboardInput, AxesAreDirectionNormalised) {
    struct Case {
        std::vector<Key> held;
        float dx, dy, angle;
    };
    const Case cases[] = {
        {{Key::Right, Key::Up}, 0.7071f, 0.7071f, 45.0f},
        {{Key::D}, 1.0f, 0.0f, 0.0f},
        {{Key::Left}, -1.0f, 0.0f, 180.0f},
        {{Key::W}, 0.0f, 1.0f, 90.0f},
        {{Key::A, Key::S}, -0.7071f, -0.7071f, -135.0f},
        {{}, 0.0f, 0.0f, 0.0f},
        {{Key::Left, Key::Right}, 0.0f, 0.0f, 0.0f},  // opposite keys cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ControlTestWorld w(false);
        auto* keys = w.world.createObject("King")->addComponent<KeyboardInput>();
        // Only key-down events are fed, all before the single tick, so a pair of keys is seen as
        // held together.
        w.frame([&](InputState& in) {
            for (Key k : c.held) in.key(k, true);
        });
        EXPECT_NEAR(keys->dx(), c.dx, 1e-4f);
        EXPECT_NEAR(keys->dy(), c.dy, 1e-4f);
        EXPECT_NEAR(keys->angle, c.angle, 1e-3f);
    }
}

TEST(KeyboardInput, ActionIsTheFrameTheKeyWentDown) {
    ControlTestWorld w(false);
    auto* keys = w.world.createObject("King")->addComponent<KeyboardInput>();
    keys->actionKey = Key::Return;
    // With the action key set to Return, another key going down must leave the action off.
    w.frame([](InputState& in) { in.key(Key::Space, true); });
    EXPECT_FALSE(keys->action());
    w.frame([](InputState& in) { in.key(Key::Return, true); });
    EXPECT_TRUE(keys->action());
    w.frame();  // still held
    EXPECT_FALSE(keys->action());
}
