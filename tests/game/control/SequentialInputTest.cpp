#include <gtest/gtest.h>

#include "game/control/SequentialInput.h"
#include "tests/game/control/ControlTestWorld.h"

using game::SequentialInput;
using game::test::ControlTestWorld;

namespace {

struct SequentialFixture : ::testing::Test {
    ControlTestWorld w{false};
    SequentialInput* script = w.world.createObject("King")->addComponent<SequentialInput>();

    // Frames of half a physics step, so steps and frames cannot be confused.
    void steps(int count) { w.frames(2 * count, 0.01f); }
};

} // namespace

TEST_F(SequentialFixture, EmptyListIsOffFromTheStart) {
    steps(1);
    EXPECT_FALSE(script->enabled());
    EXPECT_EQ(script->dx(), 0.0f);
    EXPECT_EQ(script->dy(), 0.0f);
    EXPECT_FALSE(script->action());
}

TEST_F(SequentialFixture, CommandsAdvanceOnPhysicsStepsAndTurnToTheNextDirection) {
    // 0.09 s each: held for five steps, given up at the sixth.
    script->commands = {{{1, 0, 0}, 0.09f}, {{0, 1, 0}, 0.09f}};
    steps(5);
    EXPECT_EQ(script->commands.size(), 2u);
    EXPECT_FLOAT_EQ(script->dx(), 1.0f);
    EXPECT_FLOAT_EQ(script->dy(), 0.0f);
    steps(1);
    ASSERT_EQ(script->commands.size(), 1u);
    EXPECT_EQ(script->current.direction, glm::vec3(0, 1, 0));

    // The output turns towards the new heading although it starts out of alignment with it.
    steps(1);
    EXPECT_LT(script->dx(), 1.0f);
    EXPECT_GT(script->dy(), 0.0f);
    steps(200);
    EXPECT_FALSE(script->enabled());
    EXPECT_TRUE(script->commands.empty());
    EXPECT_NEAR(script->dx(), 0.0f, 0.01f);  // the last output stays readable
    EXPECT_NEAR(script->dy(), 1.0f, 0.01f);
}

TEST_F(SequentialFixture, PausesAndZeroDurationsDoNotStallTheList) {
    script->commands = {{{0, 1, 0}, 0.0f}, {{0, 0, 0}, 0.04f}, {{-1, 0, 0}, 0.04f}};
    steps(100);
    EXPECT_FALSE(script->enabled());
    EXPECT_NEAR(script->dx(), -1.0f, 0.01f);
    EXPECT_NEAR(script->dy(), 0.0f, 0.01f);
}
