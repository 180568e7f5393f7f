#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "game/control/JoystickInput.h"
#include "tests/game/control/ControlTestWorld.h"

using engine::InputState;
using game::JoystickInput;
using game::test::ControlTestWorld;

// The output is the finger's offset in screen sizes times sensitivity, squared in length.
TEST(JoystickInput, ResponseIsTheSquareOfTheScaledOffset) {
    struct Case {
        glm::vec2 offset;  // pixels from where the touch began, screen 1080 x 1920
        float sensitivity;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{540, 0}, 4.0f, {4.0f, 0.0f}},       // half a screen wide: v = 2, output 4
        {{0, -960}, 4.0f, {0.0f, -4.0f}},     // half a screen high, downward
        {{270, 0}, 1.0f, {0.0625f, 0.0f}},    // a quarter: 0.25 squared
        {{270, 480}, 1.0f, {0.0884f, 0.0884f}},  // diagonal: |v|^2 = 0.125 along (1, 1)
        {{0, 0}, 100.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << " x" << c.sensitivity);
        ControlTestWorld w;
        auto* stick = w.world.createObject("King")->addComponent<JoystickInput>();
        stick->sensitivity = c.sensitivity;
        const glm::vec2 start{300, 900};
        w.frame([&](InputState& in) { in.touchDown(1, start); });
        w.frame([&](InputState& in) { in.touchMove(1, start + c.offset); });
        EXPECT_NEAR(stick->dx(), c.expected.x, 1e-4f);
        EXPECT_NEAR(stick->dy(), c.expected.y, 1e-4f);
        EXPECT_FALSE(stick->action());
        w.frame([&](InputState& in) { in.touchUp(1, start + c.offset); });
        EXPECT_TRUE(stick->action());
        EXPECT_EQ(stick->dx(), 0.0f);  // the lifted touch has no offset
    }
}
