// Upgrade levels in play: better soldiers win an even fight, and rivals fight with the levels
// their automatic stores give them.
#include <gtest/gtest.h>

#include <vector>

#include "ScenarioRun.h"
#include "game/geometry/PolygonHelper.h"
#include "game/progression/Upgrades.h"
#include "game/units/Archer.h"
#include "game/units/Kingdoms.h"
#include "game/units/KingLeveler.h"
#include "game/units/Leveler.h"
#include "game/units/SoldierLeveler.h"
#include "game/units/Spawner.h"
#include "game/units/Tower.h"

namespace {

using game::Kingdom;
using scenario::soldiersOf;
using Type = game::Unit::Type;

Kingdom* rivalOf(const Kingdom* me) {
    for (const auto& k : game::Kingdoms::All())
        if (k && k.get() != me) return k.get();
    return nullptr;
}

// Ten soldiers on each side of the line z = 0.5, mirror images of each other.
void enlistTen(Kingdom* k, float z0, float z1) {
    game::Spawner& spawner = *k->territory->spawner;
    const auto area = game::PolygonHelper::ToPolygon(std::vector<glm::vec3>{{-2.5f, 0, z0}, {2.5f, 0, z0}, {2.5f, 0, z1}, {-2.5f, 0, z1}});
    auto at = spawner.GenerateSpawnPositions(area, 0, 1);
    ASSERT_GE(at.size(), 10u);
    at.resize(10);
    spawner.Spawn(at);
}

struct Fight {
    int blueLeft, redLeft;
};

// The level is not started: no steady spawning and no archers, only the two armies act.
Fight evenFight(int blueLevel, int redLevel) {
    scenario::ScenarioRun run;
    if (!run.boot(1)) return {-1, -1};
    Kingdom* red = rivalOf(run.me);
    run.me->upgrades->Set(Type::Soldier, blueLevel);
    red->upgrades->Set(Type::Soldier, redLevel);
    enlistTen(run.me, -2.0f, 0.0f);
    enlistTen(red, 1.0f, 3.0f);
    run.run(0.3f);
    EXPECT_EQ(soldiersOf(run.me), 10);
    EXPECT_EQ(soldiersOf(red), 10);
    run.runUntil([&] { return soldiersOf(run.me) == 0 || soldiersOf(red) == 0; }, 60 * 90);
    run.run(0.5f);
    return {soldiersOf(run.me), soldiersOf(red)};
}

TEST(LevelScenario, TenSoldiersAtLevelTenBeatTenAtLevelOne) {
    // Both ways round, so the side of the field does not decide it.
    const Fight blueStrong = evenFight(10, 1);
    EXPECT_GT(blueStrong.blueLeft, 0);
    EXPECT_EQ(blueStrong.redLeft, 0);
    const Fight redStrong = evenFight(1, 10);
    EXPECT_EQ(redStrong.blueLeft, 0);
    EXPECT_GT(redStrong.redLeft, 0);
}

TEST(LevelScenario, RivalsFightWithTheLevelsTheirStoresGive) {
    scenario::ScenarioRun run;
    ASSERT_TRUE(run.boot(12));  // an automatic store gives level 12 / 4 + 1 = 4
    Kingdom* red = rivalOf(run.me);
    ASSERT_TRUE(red && red->king && red->capital);
    ASSERT_EQ((*red->upgrades)[Type::Soldier], 4);
    ASSERT_TRUE(red->king->GetLeveler());
    EXPECT_EQ(red->king->GetLeveler()->level, 4);
    EXPECT_EQ(red->capital->archer->level, 8);
    EXPECT_NEAR(red->capital->Range(), 3.3979f, 1e-3f);  // ln(11) + 1
    // Dressed for level 4 too: the second crown and cape.
    auto* royal = dynamic_cast<game::KingLeveler*>(red->king->GetLeveler());
    ASSERT_TRUE(royal && royal->crown && royal->cape);
    EXPECT_EQ(royal->crown->model, "crown1");
    EXPECT_EQ(royal->cape->model, "cape1");

    enlistTen(red, 1.0f, 3.0f);
    ASSERT_TRUE(run.run(0.3f));
    int seen = 0;
    for (const auto& u : *red->units)
        if (auto* s = dynamic_cast<game::Soldier*>(u.get())) {
            ++seen;
            EXPECT_EQ(s->GetLeveler()->level, 4);
            EXPECT_NEAR(s->maxHealth / 3.0f, 1.5f, 1e-4f);
            auto* kit = dynamic_cast<game::SoldierLeveler*>(s->GetLeveler());
            ASSERT_TRUE(kit && kit->weapon && kit->shield && kit->skin && kit->LClavicle);
            EXPECT_EQ(kit->weapon->model, "weapon1");
            EXPECT_EQ(kit->shield->model, "shield1");
            EXPECT_FLOAT_EQ(kit->skin->blendWeight, 6.0f);
            EXPECT_NEAR(kit->LClavicle->transform().localPosition().x, -(4.0f / 600.0f + 0.05f), 1e-6f);
        }
    EXPECT_GE(seen, 10);
}

} // namespace
