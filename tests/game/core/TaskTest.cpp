#include <gtest/gtest.h>

#include "engine/runtime/World.h"
#include "game/core/Task.h"
#include "game/core/TaskExtension.h"

using game::Task;
using game::TaskExtension::Schedule;

namespace {

class Runner : public engine::Component {
    ENGINE_COMPONENT(Runner)
};

class TaskTest : public ::testing::Test {
protected:
    void ticks(int n) {
        for (int i = 0; i < n; ++i) world.tick(1.0f / 60);
    }
    engine::World world;
    Runner* runner = world.createObject("Runner")->addComponent<Runner>();
    int runs = 0;
};

} // namespace

TEST_F(TaskTest, AfterRunsOnceWhenTheDelayHasPassed) {
    Schedule(runner, [this] { ++runs; }).After(0.1f);
    ticks(5);  // 0.083 s
    EXPECT_EQ(runs, 0);
    ticks(2);  // 0.117 s
    EXPECT_EQ(runs, 1);
    ticks(30);
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, NowRunsOnALaterFrameAndSnychronouslyWithinTheCall) {
    Task task = Schedule(runner, [this] { ++runs; });
    task.Now();
    EXPECT_EQ(runs, 0);
    ticks(1);
    EXPECT_EQ(runs, 1);

    task.Snychronously();
    EXPECT_EQ(runs, 2);
    ticks(5);
    EXPECT_EQ(runs, 2);
}

TEST_F(TaskTest, ARunnerThatIsNotActiveAndEnabledNeverRunsTheAction) {
    // At the call: a disabled runner, or one on an inactive object, drops the action for good.
    runner->setEnabled(false);
    Schedule(runner, [this] { ++runs; }).Now();
    runner->setEnabled(true);
    runner->object().setActive(false);
    Schedule(runner, [this] { ++runs; }).After(0.05f);
    runner->object().setActive(true);
    ticks(10);
    EXPECT_EQ(runs, 0);

    // Before the delay is over: deactivated, or destroyed.
    Schedule(runner, [this] { ++runs; }).After(0.05f);
    ticks(1);
    runner->object().setActive(false);
    runner->object().setActive(true);
    ticks(10);
    EXPECT_EQ(runs, 0);

    Task kept = Schedule(runner, [this] { ++runs; });
    kept.After(0.05f);
    world.destroy(runner);
    ticks(10);
    EXPECT_EQ(runs, 0);
    kept.After(0.0f);  // the runner is gone: nothing, and no crash
    ticks(2);
    EXPECT_EQ(runs, 0);
}
