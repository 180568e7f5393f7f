#include <gtest/gtest.h>

#include <utility>

#include "engine/runtime/World.h"
#include "game/core/TimedBool.h"

using game::TimedBool;

namespace {

// The number of OnUpdate calls of `dt` after which the flag reads false.
int updatesUntilFalse(TimedBool flag, float dt, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
        flag.OnUpdate(dt);
        if (!flag) return n;
    }
    return -1;
}

// Owns a flag and counts it down with the world's frame step.
class Stunned : public engine::Component {
    ENGINE_COMPONENT(Stunned)
public:
    TimedBool flag{0.5f, true};

protected:
    void onUpdate() override { flag.OnUpdate(); }
};

} // namespace

TEST(TimedBool, StaysTrueUntilItsDurationHasBeenCounted) {
    // Frame steps as floats are not exact (1/60, 0.1 and 0.02 are all rounded); the flag must
    // still turn false on the update that completes its duration, not one later.
    struct Case {
        float duration, dt;
        int updates;
    };
    const Case cases[] = {
        {0.5f, 1.0f / 60, 30}, {0.5f, 0.1f, 5}, {0.5f, 0.02f, 25}, {0.5f, 0.3f, 2},
        {1.0f, 1.0f / 60, 60}, {0.25f, 1.0f / 60, 15}, {2.0f, 0.02f, 100}, {0.0f, 1.0f / 60, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updatesUntilFalse(TimedBool(c.duration, true), c.dt), c.updates)
            << c.duration << " s at steps of " << c.dt;
}

TEST(TimedBool, SettingTrueRestartsTheCountdownAndFalseClearsAtOnce) {
    TimedBool flag(0.5f, true);
    for (int i = 0; i < 20; ++i) flag.OnUpdate(1.0f / 60);
    ASSERT_TRUE(flag);
    flag.Set(true);
    EXPECT_EQ(updatesUntilFalse(flag, 1.0f / 60), 30);  // a full 0.5 s again, not the 10 left

    flag.value(false);
    EXPECT_FALSE(flag.value());
    flag.OnUpdate(0.0f);
    EXPECT_FALSE(flag);  // counting down never sets it

    TimedBool off(0.5f, false);
    off.Set(true);
    EXPECT_EQ(updatesUntilFalse(off, 1.0f / 60), 30);
}

TEST(TimedBool, ConversionsGiveTheirDurations) {
    TimedBool plain = true;
    EXPECT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain.duration(), 1.0f);
    EXPECT_EQ(updatesUntilFalse(plain, 1.0f / 60), 60);

    TimedBool paired = std::pair{true, 0.25f};
    EXPECT_TRUE(paired);
    EXPECT_FLOAT_EQ(paired.duration(), 0.25f);
    EXPECT_EQ(updatesUntilFalse(paired, 1.0f / 60), 15);

    TimedBool unset = false;
    EXPECT_FALSE(unset);
    EXPECT_FLOAT_EQ(unset.duration(), 1.0f);
    const bool read = paired;
    EXPECT_TRUE(read);
}

TEST(TimedBool, WithoutAnArgumentCountsTheWorldsFrameStep) {
    engine::World world;
    auto* stunned = world.createObject("Unit")->addComponent<Stunned>();
    for (int i = 0; i < 29; ++i) world.tick(1.0f / 60);
    EXPECT_TRUE(stunned->flag);
    world.tick(1.0f / 60);
    EXPECT_FALSE(stunned->flag);
}
