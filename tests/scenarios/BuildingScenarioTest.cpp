// Buildings and pick-ups on the first starter level: a claim that reaches a neutral tower
// takes it, a fallen capital ends its kingdom, and a x3 booster makes a claim enlist more.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ScenarioRun.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Channel.h"
#include "game/flow/Loader.h"
#include "game/units/Booster.h"
#include "game/units/King.h"
#include "game/units/Kingdoms.h"
#include "game/units/Spawner.h"
#include "game/units/Tower.h"

namespace {

using game::Kingdom;
using scenario::quiet;

// Out north, east, back south and west: a claim of about 3.6 x 3.6 units north of the
// player's land, which covers x -6..-2.4 and z -2.5..1.1.
constexpr const char* kLoop = R"({"steps": [{"start": true}, {"wait": 0.5},
    {"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1},
    {"steer": [0, -1], "seconds": 1.5}, {"steer": [-1, 0], "seconds": 1}, {"wait": 1}]})";

class BuildingScenario : public ::testing::Test {
protected:
    BuildingScenario() {
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            if (key == "Soldier.Enlist")
                if (auto* s = dynamic_cast<game::Soldier*>(source); s && s->kingdom.get() == run.me) ++enlistedByMe;
            if (key == "Kingdom.Destroy") destroyed.push_back(source ? source->object().name() : "-");
        });
    }
    ~BuildingScenario() override { game::Channel::SetObserver(nullptr); }

    Kingdom* rival() const {
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != run.me) return k.get();
        return nullptr;
    }
    game::Tower* neutralTower() {
        for (game::Tower* t : run.world().findComponents<game::Tower>())
            if (t->kingdom.get() == game::Kingdoms::Neutral() && !t->isACastle()) return t;
        return nullptr;
    }
    // Soldiers the player's claim enlists: those within half a second of its land growing.
    int enlistedByTheClaim(const std::function<void()>& before = {}) {
        EXPECT_TRUE(run.boot(1, kLoop));
        quiet(run.me);
        scenario::hold(rival());  // a rival would hunt a boosted trail
        if (before) before();
        bool gained = false;
        run.me->territory->spawner->observer = [&](const game::Polygon&, float, float p) { gained = gained || p == 1.0f; };
        EXPECT_TRUE(run.runUntil([&] { return gained; }, 60 * 10));
        enlistedByMe = 0;
        EXPECT_TRUE(run.run(0.5f));
        return enlistedByMe;
    }

    scenario::ScenarioRun run;
    int enlistedByMe = 0;
    std::vector<std::string> destroyed;
};

TEST_F(BuildingScenario, AClaimThatReachesANeutralTowerTakesItAndItsSoldiersJoinTheClaimer) {
    ASSERT_TRUE(run.boot(1, kLoop));
    game::Tower* tower = neutralTower();
    ASSERT_TRUE(tower);
    tower->transform().setPosition({-4, 0, -0.8f});  // where the loop will close
    ASSERT_TRUE(run.runUntil([&] { return tower->kingdom.get() == run.me; }, 60 * 8));
    EXPECT_EQ(tower->status, game::Tower::Status::Active);
    EXPECT_EQ(tower->object().parent(), &run.me->units->object());
    EXPECT_EQ(tower->spawner->kingdom.get(), run.me);
    // Its next wave enlists for the player.
    bool wave = false;
    tower->spawner->observer = [&](const game::Polygon&, float, float) { wave = true; };
    enlistedByMe = 0;
    ASSERT_TRUE(run.runUntil([&] { return wave; }, 60 * 7));
    ASSERT_TRUE(run.run(0.3f));
    EXPECT_GT(enlistedByMe, 0);
}

TEST_F(BuildingScenario, AFallenCapitalEndsItsKingdomAndHandsItsUnitsToTheNeutralSide) {
    ASSERT_TRUE(run.boot(1, R"({"steps": [{"start": true}]})"));
    Kingdom* red = rival();
    ASSERT_TRUE(red && red->capital);
    red->territory->spawner->Spawn({{6, 0, 6.5f}, {6.5f, 0, 6}, {5.5f, 0, 6}});
    ASSERT_TRUE(run.runUntil([&] { return scenario::soldiersOf(red) > 0; }, 60 * 3));
    std::vector<engine::Ref<game::Unit>> redUnits(red->units->begin(), red->units->end());
    game::Castle* capital = red->capital.get();
    capital->health(0.0f);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Red"}));
    EXPECT_EQ(capital->status, game::Tower::Status::Destroyed);
    Kingdom* neutral = game::Kingdoms::Neutral();
    for (const auto& u : redUnits)
        if (u && u.get() != red->king.get()) EXPECT_EQ(u->kingdom.get(), neutral) << u->object().name();
    ASSERT_TRUE(run.run(0.1f));
    EXPECT_EQ(run.sim->outcome(), "won");
    EXPECT_EQ(engine::KeyValueStore::global().getInt(game::Loader::defaultLevelStoreKey, 0), 2);
}

TEST_F(BuildingScenario, AThreefoldBoosterMakesTheSameClaimEnlistMore) {
    const int plain = enlistedByTheClaim();
    const int boosted = enlistedByTheClaim([&] {
        // A booster from the level's own template, at the king's feet, made a x3 one.
        engine::SceneObject* original = game::Kingdoms::Neutral()->territory->spawner->spawnUnit.get();
        ASSERT_TRUE(original);
        engine::SceneObject* copy = run.world().instantiate(*original, run.me->king->position(), glm::quat(1, 0, 0, 0));
        auto* booster = copy->getComponent<game::Booster>();
        ASSERT_TRUE(run.run(0.05f));
        booster->_isMultiplier = true;
        booster->_multiplier = 3;
        ASSERT_TRUE(run.runUntil([&] { return run.me->king->booster.get() == booster; }, 60));
    });
    EXPECT_GT(plain, 8);
    // Spacing 1 against 0.8: about 1.5 times the soldiers.
    EXPECT_GT(boosted, plain * 1.3);
}

} // namespace
