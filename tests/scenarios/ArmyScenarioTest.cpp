// The army on the first starter level: a claim enlists soldiers on the land it gains, two
// armies that meet fight until one is gone, and the profile counts it all.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "ScenarioRun.h"
#include "engine/navigation/NavigationSystem.h"
#include "game/level/NavigationHandler.h"
#include "game/core/Channel.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/units/AutoSpawn.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdoms.h"
#include "game/units/Soldier.h"
#include "game/units/Spawner.h"
#include "game/units/UnitManager.h"

namespace {

using game::Kingdom;
using game::PolygonHelper;
using game::Soldier;

using scenario::quiet;
using scenario::soldiersOf;

struct Tally {
    std::map<std::string, int> enlisted, died, killedByBlue;  // by kingdom name
    std::vector<std::pair<const Kingdom*, glm::vec3>> arrivals;
};

class ArmyScenario : public ::testing::Test {
protected:
    ArmyScenario() {
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            auto* s = dynamic_cast<Soldier*>(source);
            if (!s || !s->kingdom) return;
            const std::string side = s->kingdom->Name();
            if (key == "Soldier.Enlist") {
                ++tally.enlisted[side];
                tally.arrivals.push_back({s->kingdom.get(), s->position()});
            } else if (key == "Soldier.Die") {
                ++tally.died[side];
                if (s->target && run.me && s->target->isCitizen(run.me)) ++tally.killedByBlue[side];
            }
        });
    }
    ~ArmyScenario() override { game::Channel::SetObserver(nullptr); }

    Kingdom* rival() const {
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != run.me) return k.get();
        return nullptr;
    }

    scenario::ScenarioRun run;
    Tally tally;
};

TEST_F(ArmyScenario, AClaimOverOpenLandEnlistsSoldiersOnTheGridOfTheGainedPiece) {
    ASSERT_TRUE(run.boot(1, R"({"steps": [{"start": true}, {"wait": 0.5},
        {"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1},
        {"steer": [0, -1], "seconds": 1.5}, {"steer": [-1, 0], "seconds": 1}, {"wait": 1}]})"));
    quiet(run.me);
    game::Spawner* spawner = run.me->territory->spawner.get();
    ASSERT_TRUE(spawner);
    std::vector<game::Polygon> gained;
    spawner->observer = [&](const game::Polygon& p, float, float probability) {
        if (probability == 1.0f) gained.push_back(p);
    };
    ASSERT_TRUE(run.runUntil([&] { return !gained.empty(); }, 60 * 10));
    tally.arrivals.clear();
    ASSERT_TRUE(run.run(0.3f));

    const auto expected = spawner->GenerateSpawnPositions(gained[0], 0, 1);
    ASSERT_GT(expected.size(), 10u);
    int mine = 0;
    for (const auto& [k, at] : tally.arrivals) {
        if (k != run.me) continue;
        ++mine;
        // Jittered by at most a quarter unit off its grid point.
        float nearest = 1e9f;
        for (const glm::vec3& p : expected) nearest = std::min(nearest, glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z)));
        EXPECT_LE(nearest, 0.26f);
    }
    EXPECT_EQ(mine, static_cast<int>(expected.size()));
    EXPECT_EQ(game::Me::me()->stats.enlisted, mine);
}

TEST_F(ArmyScenario, TwoArmiesThatMeetFightUntilOneSideIsGone) {
    // The level is not started: no steady spawning, no archers; only the two armies act.
    ASSERT_TRUE(run.boot(1));
    Kingdom* red = rival();
    ASSERT_TRUE(red);
    auto& spawnBlue = *run.me->territory->spawner;
    auto& spawnRed = *red->territory->spawner;
    spawnBlue.Spawn(spawnBlue.GenerateSpawnPositions(PolygonHelper::ToPolygon(std::vector<glm::vec3>{
                                                         {-2, 0, -3}, {2, 0, -3}, {2, 0, 0}, {-2, 0, 0}}),
                                                     0, 1));
    spawnRed.Spawn(spawnRed.GenerateSpawnPositions(PolygonHelper::ToPolygon(std::vector<glm::vec3>{
                                                       {-2, 0, 1}, {2, 0, 1}, {2, 0, 4}, {-2, 0, 4}}),
                                                   0, 1));
    ASSERT_TRUE(run.run(0.3f));
    const int blue0 = soldiersOf(run.me), red0 = soldiersOf(red);
    ASSERT_EQ(blue0, 12);
    ASSERT_EQ(red0, 12);
    ASSERT_TRUE(run.runUntil([&] { return soldiersOf(run.me) == 0 || soldiersOf(red) == 0; }, 60 * 90));
    // The last deaths shrink away, and blows already struck land: a stab hits a tenth of a
    // second after it starts, even when its soldier falls meanwhile.
    ASSERT_TRUE(run.run(0.5f));
    const int blueLost = blue0 - soldiersOf(run.me), redLost = red0 - soldiersOf(red);
    EXPECT_GT(blueLost + redLost, 12);

    const game::Stats& stats = game::Me::me()->stats;
    EXPECT_EQ(stats.enlisted, tally.enlisted["Blue"]);
    EXPECT_EQ(stats.enlisted, 12);
    EXPECT_EQ(stats.casualities, tally.died["Blue"]);
    EXPECT_EQ(stats.casualities, blueLost);
    EXPECT_EQ(stats.kills, tally.killedByBlue["Red"]);
    EXPECT_GT(stats.kills, 0);
}

TEST_F(ArmyScenario, SoldiersPlanTheirWayOnTheIslandsSurface) {
    ASSERT_TRUE(run.boot(1));
    ASSERT_TRUE(run.run(0.1f));  // the handler builds before its first frame
    auto& nav = engine::NavigationSystem::of(run.world());
    ASSERT_TRUE(game::NavigationHandler::handler());
    EXPECT_EQ(nav.pathfindingBudget(), 150);
    ASSERT_TRUE(nav.hasSurface());
    Kingdom* red = rival();
    auto& spawner = *red->territory->spawner;
    spawner.Spawn(spawner.GenerateSpawnPositions(PolygonHelper::ToPolygon(std::vector<glm::vec3>{
                                                     {4, 0, 4}, {8, 0, 4}, {8, 0, 8}, {4, 0, 8}}),
                                                 0, 1));
    ASSERT_TRUE(run.run(2.5f));
    int planned = 0, all = 0;
    for (const auto& u : *red->units)
        if (auto* s = dynamic_cast<Soldier*>(u.get()); s && s->agent) {
            ++all;
            planned += s->agent->hasPath();
        }
    ASSERT_GT(all, 8);
    EXPECT_GE(planned, all * 3 / 4);
}

} // namespace

namespace {

// Two crowds that meet on the third level's island (a hill, and the sea all round): every few
// frames each live soldier stands on the navigation surface, and no two overlap by more
// than a sliver.
TEST_F(ArmyScenario, ABattleKeepsSoldiersApartAndOnLand) {
    ASSERT_TRUE(run.boot(3));
    Kingdom* red = rival();
    ASSERT_TRUE(red);
    auto& spawnBlue = *run.me->territory->spawner;
    auto& spawnRed = *red->territory->spawner;
    // Both bands reach past the shore: the soldiers placed on the sea must be put on land.
    spawnBlue.Spawn(spawnBlue.GenerateSpawnPositions(
        PolygonHelper::ToPolygon(std::vector<glm::vec3>{{-20, 0, -3}, {0, 0, -3}, {0, 0, 0}, {-20, 0, 0}}), 0, 1));
    spawnRed.Spawn(spawnRed.GenerateSpawnPositions(
        PolygonHelper::ToPolygon(std::vector<glm::vec3>{{0, 0, 1}, {20, 0, 1}, {20, 0, 4}, {0, 0, 4}}), 0, 1));
    auto& nav = engine::NavigationSystem::of(run.world());
    ASSERT_TRUE(run.run(1.0f));
    int atSea = 0;
    for (const auto& [k, at] : tally.arrivals) {
        glm::vec3 ground;
        atSea += nav.closestPoint(at, ground, {0.05f, 0.5f, 0.05f}) ? 0 : 1;
    }
    EXPECT_GT(atSea, 5) << "of " << tally.arrivals.size() << " arrivals";
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(run.run(0.25f));
        std::vector<const Soldier*> live;
        for (Kingdom* k : {run.me, red})
            for (const auto& u : *k->units)
                if (auto* s = dynamic_cast<const Soldier*>(u.get()); s && !s->dying() && s->initialized)
                    live.push_back(s);
        for (size_t i = 0; i < live.size(); ++i) {
            const glm::vec3 p = live[i]->position();
            glm::vec3 ground;
            ASSERT_TRUE(nav.closestPoint(p, ground, {0.05f, 0.5f, 0.05f})) << p.x << ", " << p.z;
            const float r = live[i]->body->radius * live[i]->transform().lossyScale().x;
            for (size_t j = i + 1; j < live.size(); ++j) {
                const glm::vec3 d = live[j]->position() - p;
                const float rr = r + live[j]->body->radius * live[j]->transform().lossyScale().x;
                EXPECT_GT(std::sqrt(d.x * d.x + d.z * d.z), rr * 0.8f) << "soldiers overlap at " << p.x << ", " << p.z;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 400);
}

} // namespace

namespace {

// The player's king on the first level stands inside a crowd that gathers round it for a few
// seconds, then walks off. Out of a crowd of its own soldiers it walks as far as over open
// land; out of rivals' soldiers it comes hurt and less far.
TEST_F(ArmyScenario, AKingWalksOutOfItsOwnSoldiersAsOverOpenLand) {
    std::map<std::string, float> way, health;
    for (const std::string crowd : {"none", "own", "rival"}) {
        SCOPED_TRACE(crowd);
        scenario::ScenarioRun run;
        ASSERT_TRUE(run.boot(1, R"({"steps": [{"start": true}, {"wait": 3}, {"steer": [0, 1], "seconds": 3}]})"));
        Kingdom* red = nullptr;
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != run.me) red = k.get();
        ASSERT_TRUE(red);
        ASSERT_TRUE(run.runUntil([] { return game::Level::current()->isStarted(); }));
        quiet(run.me);
        quiet(red);
        if (crowd != "none") {
            // A disc of soldiers 0.45 apart round the king, clear of it.
            const glm::vec3 at = run.me->king->position();
            std::vector<glm::vec3> disc;
            for (float dz = -3.0f; dz <= 3.0f; dz += 0.45f)
                for (float dx = -3.0f; dx <= 3.0f; dx += 0.45f)
                    if (const float r = std::sqrt(dx * dx + dz * dz); r > 0.6f && r <= 3.0f)
                        disc.push_back(at + glm::vec3(dx, 0.0f, dz));
            (crowd == "own" ? run.me : red)->territory->spawner->Spawn(disc);
        }
        ASSERT_TRUE(run.run(3.0f));
        const glm::vec3 start = run.me->king->position();
        ASSERT_TRUE(run.run(2.0f));
        ASSERT_TRUE(run.me->king && run.me->king->enabled());
        way[crowd] = run.me->king->position().z - start.z;
        health[crowd] = run.me->king->health();
    }
    ASSERT_GT(way["none"], 4.0f);
    EXPECT_GE(way["own"], 0.95f * way["none"]);
    EXPECT_EQ(health["own"], health["none"]);
    EXPECT_LT(way["rival"], way["own"]);
    EXPECT_LT(health["rival"], health["none"]);
}

} // namespace
