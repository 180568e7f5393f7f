// The player's profile: the purse in the store, land gold, statistics and the king's input.
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"
#include "game/control/DisabledInput.h"
#include "game/units/KingdomScene.h"

namespace {

using game::Me;
using kingtest::KingdomScene;
using kingtest::rect;

constexpr const char* kGoldKey = "Me.Gold.RC1.2-0";

// A unit that adds nothing of its own: the soldier events only need something with a kingdom and a
// target to send along.
class Bystander : public game::Unit {
    ENGINE_COMPONENT(Bystander)
};

// What the next profile would read.
int stored() { return engine::KeyValueStore::global().getInt(kGoldKey, 50); }

// The player's land made 4 wide and (16 + gain) / 4 deep: exactly 16 + gain square units.
void setPlayerArea(KingdomScene& s, float area) { s.player.land->UpdateBounds(rect(-2, -2, 2, area / 4.0f - 2.0f)); }

TEST(Me, AFreshInstallHasFiftyGoldAndEveryChangeIsStoredAtOnce) {
    KingdomScene s;
    EXPECT_EQ(Me::me(), s.me);
    EXPECT_EQ(s.me->gold(), 50);
    s.me->AddGold(7, {});
    EXPECT_EQ(stored(), 57);  // no teardown needed
    EXPECT_TRUE(s.me->Spend(57));
    EXPECT_EQ(s.me->gold(), 0);
    EXPECT_EQ(stored(), 0);
    // A refused payment must leave no trace: the gold stays at 0 and, with the earlier events
    // cleared, nothing may be broadcast.
    s.events.clear();
    EXPECT_FALSE(s.me->Spend(1));
    EXPECT_EQ(s.me->gold(), 0);
    EXPECT_TRUE(s.events.empty());
}

TEST(Me, TheNextProfileReadsThePurseBack) {
    engine::KeyValueStore::openGlobalInMemory();
    engine::KeyValueStore::global().setInt(kGoldKey, 321);
    // The scene opens a fresh store; put the saved purse in after it and create a profile.
    KingdomScene s;
    engine::KeyValueStore::global().setInt(kGoldKey, 321);
    // The scene's own profile was there before the 321 went in; this one is created after it and
    // so reads it. It also takes over as Me::me().
    auto* again = s.world.createObject("Profile")->addComponent<Me>();
    EXPECT_EQ(again->gold(), 321);
    EXPECT_EQ(Me::me(), again);
}

TEST(Me, PurchaseInATransactionLandsWithItsUpgradeOrNotAtAll) {
    KingdomScene s;
    auto& store = engine::KeyValueStore::global();
    {
        engine::KeyValueStore::Transaction purchase(store);
        // Spend writes the purse at once, so the 20 left over lands in the open transaction along
        // with the upgrade, and the rollback undoes both.
        ASSERT_TRUE(s.me->Spend(30));
        store.setInt("Upgrades.RC1.2-0.Store.Soldier", 2);
        purchase.rollback();
    }
    EXPECT_EQ(stored(), 50);
    EXPECT_FALSE(store.hasKey("Upgrades.RC1.2-0.Store.Soldier"));
}

struct LandCase {
    float gain;
    int gold;
    float area;
    bool paid;  // haptic, burst and "Me.Gold"
};

// Halves round to the even number: 2.5 pays 2 and 3.5 pays 4. A gain of 0.4 rounds to no gold but
// still counts as paid, with event, haptic and area, while 0.25 is ignored altogether.
TEST(Me, LandGainsPayTheirRoundedArea) {
    const LandCase cases[] = {
        {0.25f, 50, 0.0f, false},
        {0.4f, 50, 0.4f, true},
        {2.5f, 52, 2.5f, true},
        {3.5f, 54, 3.5f, true},
    };
    for (const LandCase& c : cases) {
        SCOPED_TRACE(c.gain);
        KingdomScene s;
        ASSERT_FLOAT_EQ(s.player.land->area(), 16.0f);
        engine::Haptics::reset();
        s.events.clear();
        setPlayerArea(s, 16.0f + c.gain);
        EXPECT_EQ(s.me->gold(), c.gold);
        EXPECT_EQ(stored(), c.gold);
        EXPECT_NEAR(s.me->stats.area, c.area, 1e-4f);
        EXPECT_EQ(s.eventsWith("Me.Gold").size(), c.paid ? 1u : 0u);
        EXPECT_EQ(engine::Haptics::count(engine::Haptics::Feedback::Rigid), c.paid ? 1 : 0);
    }
}

TEST(Me, OnlyThePlayersLandPaysAndLostLandPaysAgainWhenRegained) {
    KingdomScene s;
    s.rival.land->UpdateBounds(rect(5, -2, 12, 2));
    EXPECT_EQ(s.me->gold(), 50);
    // Shrinking from 16 to 6 costs nothing, and growing back pays for the 10 units: 50 + 10 = 60.
    setPlayerArea(s, 6.0f);
    EXPECT_EQ(s.me->gold(), 50);
    setPlayerArea(s, 16.0f);
    EXPECT_EQ(s.me->gold(), 60);
    // GetStats scales the area: the 10 units gained come out as 10 x 124.32 = 1243.2, whereas
    // stats.area holds plain units.
    EXPECT_NEAR(s.me->GetStats().area, 1243.2f, 1e-2f);
}

TEST(Me, GoldBurstPlaysACycleOfFourPerFourGold) {
    KingdomScene s;
    auto* burst = s.world.createObject("GoldBurst")->addComponent<engine::ParticleSystem>();
    // AddGold changes the first burst entry, so the test puts one there.
    burst->bursts.push_back({});
    s.me->goldBurst = burst;
    // The cycles are the amount divided by 4, rounded down but at least 1: 3 and 7 both give 1,
    // and 12 gives 3.
    const std::pair<int, int> cases[] = {{3, 1}, {7, 1}, {8, 2}, {12, 3}};
    for (auto [amount, cycles] : cases) {
        s.me->AddGold(amount, {});
        EXPECT_EQ(burst->bursts.front().cycleCount, cycles) << amount;
        EXPECT_EQ(burst->bursts.front().minCount, 4);
    }
    EXPECT_EQ(burst->playCount(), 4);
}

TEST(Me, TheKingGetsLiveInputOnlyOncePlaying) {
    KingdomScene s;
    auto* mover = s.player.mover;
    ASSERT_TRUE(mover->input);
    EXPECT_NE(dynamic_cast<game::DisabledInput*>(mover->input.get()), nullptr);
    // The disabled input sits on the profile's own object; the start of play switches the mover
    // over to the ContinuousInput found there.
    EXPECT_EQ(&mover->input->object(), &s.me->object());
    s.play();
    EXPECT_EQ(mover->input.get(), s.me->getComponent<game::ContinuousInput>());
}

TEST(Me, VictoryKillsThePlayersOpenClaimForGood) {
    KingdomScene s;
    s.play();
    auto* claim = s.player.claim;
    s.player.king->mode = game::King::Mode::Claiming;
    claim->Begin({1.5f, 0, 0});
    claim->AddPoint({1.5f, 0, 0});
    // A Ref turns empty once its object is gone, which a plain pointer such as claim could not
    // show. The check comes after a frame, leaving time for the removal.
    const engine::Ref<game::Claim> kept = claim;
    s.events.clear();
    s.level->Finish();
    EXPECT_EQ(s.eventsWith("Claim.Kill"), (std::vector<std::string>{"Claim.Kill PlayerClaim"}));
    s.frame();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(s.player.king->claim);
}

TEST(Me, CountsItsOwnSoldiersAndTheEnemiesItKilled) {
    KingdomScene s;
    auto soldier = [&](game::Kingdom* side, game::Unit* hitBy) {
        auto* u = s.world.createObject("Soldier")->addComponent<Bystander>();
        u->kingdom = side;
        u->target = hitBy;
        return u;
    };
    auto* mine = soldier(s.player.kingdom, nullptr);
    game::Channel::Broadcast("Soldier.Enlist", mine);
    game::Channel::Broadcast("Soldier.Enlist", soldier(s.rival.kingdom, nullptr));
    game::Channel::Broadcast("Soldier.Die", mine);
    // A kill needs a fallen enemy whose target belongs to the player, so of the two rival soldiers
    // only the first counts; the second was hit by its own king.
    game::Channel::Broadcast("Soldier.Die", soldier(s.rival.kingdom, mine));
    game::Channel::Broadcast("Soldier.Die", soldier(s.rival.kingdom, s.rival.king));
    const game::Stats st = s.me->GetStats();
    EXPECT_EQ(st.enlisted, 1);
    EXPECT_EQ(st.casualities, 1);
    EXPECT_EQ(st.kills, 1);
    EXPECT_NEAR(st.playTime, 0.5f, 0.02f);
}

} // namespace
