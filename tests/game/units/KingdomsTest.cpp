/*
 * Checks the registry that gives each playing kingdom a slot and ends the level when too few are
 * left. Slots are laid out from the children of the kingdoms object; the battle tests then empty
 * them through Destroy and watch the level's state. Losing the player fails the level inside the
 * call, while a win is noticed by the registry on the next frame.
 */
#include <gtest/gtest.h>

#include "game/progression/Me.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitWorld.h"

using namespace unittest;

TEST(KingdomsRegistry, SlotsFollowTheDirectChildrenLeavingTheNeutralOut) {
    game::Kingdom *a = nullptr, *b = nullptr;
    UnitWorld w([&](UnitWorld& u) {
        a = u.addKingdom("A", true, rect(0, 0, 2, 2));
        u.world.createObject("Not a kingdom", u.kingdoms);
        b = u.addKingdom("B", true, rect(5, 0, 7, 2));
    });
    const auto& all = game::Kingdoms::All();
    // The child without a kingdom counts towards the size but leaves no gap: B gets index 1, and
    // the spare slot stays empty at the end.
    ASSERT_EQ(all.size(), 3u);  // four children, one of them neutral
    EXPECT_EQ(all[0].get(), a);
    EXPECT_EQ(all[1].get(), b);
    EXPECT_FALSE(all[2]);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(game::Kingdoms::Neutral(), w.neutral);
}

struct Battle : ::testing::Test {
    game::Kingdom* player = nullptr;
    game::Kingdom* rival = nullptr;
    std::unique_ptr<UnitWorld> w;

    void SetUp() override {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            player = u.addKingdom("Player", true, rect(0, 0, 4, 4));
            // Me marks which kingdom is the player's, which is what separates a defeat from a
            // victory below.
            player->object().addComponent<game::Me>()->kingdom = player;
            rival = u.addKingdom("Rival", true, rect(10, 0, 14, 4));
        });
        w->play();
        w->frame();
        ASSERT_TRUE(w->level->isPlaying());
    }
};

TEST_F(Battle, LastRivalGoneFinishesTheLevelOnTheNextFrameAndStopsChecking) {
    rival->Destroy();
    // Destroy alone does not finish the level; the registry has to run a frame, after which it
    // switches itself off.
    EXPECT_TRUE(w->level->isPlaying());
    w->frame();
    EXPECT_TRUE(w->level->isFinished());
    EXPECT_FALSE(w->registry->enabled());
}

TEST_F(Battle, PlayerKingdomGoneFailsAndNeverFinishes) {
    player->Destroy();
    EXPECT_TRUE(w->level->isFailed());
    EXPECT_FALSE(w->registry->enabled());
    // With only the rival left, a registry that still ran could take this for a win, so several
    // frames are given to show that it does not.
    for (int i = 0; i < 3; ++i) w->frame();
    EXPECT_EQ(game::Kingdoms::All()[1].get(), rival);  // one kingdom left, and still failed
    EXPECT_TRUE(w->level->isFailed());
    EXPECT_EQ(w->with("broadcast Level.Finished").size(), 0u);
}

TEST_F(Battle, DestroyingTheNeutralKingdomLeavesEveryPlayingSlotAlone) {
    // The neutral kingdom has no slot; its index 0 must not empty the player's.
    w->neutral->Destroy();
    // One frame lets the registry check its slots; with two kingdoms in them the level must go on.
    w->frame();
    EXPECT_EQ(game::Kingdoms::All()[0].get(), player);
    EXPECT_EQ(game::Kingdoms::All()[1].get(), rival);
    EXPECT_TRUE(w->level->isPlaying());
}
