// Boosters and coins: who may pick them up, how a booster leaves, what a coin pays.
#include <gtest/gtest.h>

#include <memory>

#include "UnitWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Random.h"
#include "game/progression/Me.h"
#include "game/units/Booster.h"
#include "game/units/Coin.h"

using namespace unittest;

// One booster with its trigger, made outside any test so that each starts with a fresh one. It
// needs a first frame before it is Free.
struct Boosters : ::testing::Test {
    UnitWorld w;
    game::Booster* b = nullptr;
    void SetUp() override {
        b = w.world.createObject("Booster")->addComponent<game::Booster>();
        b->trigger = b->object().addComponent<engine::SphereCollider>();
        b->trigger->isTrigger = true;
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) w.frame();
    }
    std::string state() const { return b->states.ToString(); }
};

TEST_F(Boosters, OnlyAFreeBoosterCanBeTakenAndARefusalChangesNothing) {
    w.frame();
    EXPECT_EQ(state(), "Free");  // created, then free at once
    ASSERT_TRUE(b->OnPickUp());
    EXPECT_EQ(state(), "Picked");
    EXPECT_FALSE(b->trigger->enabled());
    // Switched back on by hand: if the refused pick-up ran any of the taking steps, the trigger
    // would be off again.
    b->trigger->setEnabled(true);
    EXPECT_FALSE(b->OnPickUp()) << "already carried";
    EXPECT_TRUE(b->trigger->enabled());
    EXPECT_EQ(state(), "Picked");
    b->OnRelease();
    EXPECT_EQ(state(), "Released");
    EXPECT_FALSE(b->OnPickUp()) << "leaving";
}

TEST_F(Boosters, AFreeBoosterBobsThenLeavesOnceAfterFourToSixSeconds) {
    // This reference turns empty when the object is destroyed, so it can still be asked at the
    // end, when b no longer points to a live booster.
    engine::Ref<engine::SceneObject> obj = &b->object();
    w.frame();
    // Both start far outside the expected band of 1 to 1.25, so the first frame replaces them.
    float low = 9, high = -9;
    // Three seconds of bobbing end before the earliest departure at four, so the heights are those
    // of a free booster only.
    for (int i = 0; i < 60 * 3; ++i) {
        w.frame();
        low = std::min(low, b->transform().localPosition().y);
        high = std::max(high, b->transform().localPosition().y);
    }
    EXPECT_GE(low, 1.0f - 1e-4f);
    EXPECT_LE(high, 1.25f + 1e-4f);
    EXPECT_GT(high - low, 0.2f);
    // Its time to leave is drawn at random: whatever was drawn, it lies in 4 to 6 seconds.
    int frames = 1 + 60 * 3;
    // The count goes on from the 181 frames already run. The limit of seven seconds ends the loop
    // if the booster never leaves.
    while (state() == "Free" && frames < 60 * 7) {
        w.frame();
        ++frames;
    }
    EXPECT_GE(frames, 60 * 4);
    EXPECT_LE(frames, 60 * 6 + 2);
    ASSERT_TRUE(obj);
    EXPECT_EQ(state(), "Released");
    run(0.5f);
    ASSERT_TRUE(obj) << "half way out";
    b->OnRelease();  // a second removal plays no second departure
    // The two runs make 30 + 33 = 63 frames, just over a second. Had the second OnRelease started
    // the departure afresh, the object would still be there.
    run(0.55f);
    EXPECT_FALSE(obj);
}

// Each kind shows its own picture: the speed booster its crystal, the multiplier its chest
// under the label. Leaving, the multiplier keeps its chest and drops the label.
TEST_F(Boosters, HalfAreSpeedBoostersTheRestMostlyDoubleWithALabel) {
    int speed = 0, x2 = 0, x3 = 0;
    // A fixed seed makes the draws repeatable, so the counts below do not vary between runs.
    engine::Random::global().setSeed(5);
    for (int i = 0; i < 400; ++i) {
        auto* one = w.world.createObject("B")->addComponent<game::Booster>();
        one->image = w.world.createObject("Image", &one->object())->addComponent<engine::MeshRenderer>();
        one->multiImage = w.world.createObject("Chest", &one->object())->addComponent<engine::MeshRenderer>();
        one->multiLabel = w.world.createObject("Label", &one->object());
        // The pictures are attached after the component was added, so the kind is read only after
        // a frame.
        w.frame();
        const bool multi = one->isMultiplier();
        EXPECT_EQ(one->image->object().activeSelf(), !multi);
        EXPECT_EQ(one->multiImage->object().activeSelf(), multi);
        EXPECT_EQ(one->multiLabel->activeSelf(), multi);
        if (!multi) {
            EXPECT_EQ(one->multiplier(), 1);
            ++speed;
        } else {
            // The shown label must agree with the multiplier that is paid out; whatever is not 2
            // is counted as a triple.
            EXPECT_EQ(one->label, "x" + std::to_string(one->multiplier()));
            (one->multiplier() == 2 ? x2 : x3)++;
            one->OnRelease();
            EXPECT_TRUE(one->multiImage->object().activeSelf());
            EXPECT_FALSE(one->multiLabel->activeSelf());
        }
        w.world.destroy(&one->object());
    }
    EXPECT_NEAR(speed, 200, 40);
    // About a tenth of the multipliers should triple: with 200 speed boosters, 200 / 10 = 20 give
    // or take 14.
    EXPECT_NEAR(x3, (400 - speed) / 10, 14);
    EXPECT_EQ(speed + x2 + x3, 400);
}

// The values fit ln(level + 2) rounded to the nearest whole number, and most cases sit on both
// sides of a step: level 10 gives ln 12 = 2.48 and so 2, level 11 gives ln 13 = 2.56 and so 3.
TEST(CoinGold, BaseFollowsTheLevelNumber) {
    const struct {
        int level, base;
    } cases[] = {{0, 1}, {2, 1}, {3, 2}, {10, 2}, {11, 3}, {31, 3}, {32, 4}, {88, 4}, {89, 5}};
    for (const auto& c : cases) EXPECT_EQ(game::Coin::GoldBase(c.level), c.base) << c.level;
}
