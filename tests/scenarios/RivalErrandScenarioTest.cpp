// Rival errands on the first starter level: a rival fetches a booster near it, and mends a
// damaged tower of its own.
#include <gtest/gtest.h>

#include "ScenarioRun.h"
#include "engine/runtime/World.h"
#include "game/units/Booster.h"
#include "game/units/King.h"
#include "game/units/Kingdoms.h"
#include "game/units/Spawner.h"
#include "game/units/Tower.h"

namespace {

using game::Kingdom;

// Both tests start level 1, put a booster or a hurt tower near a rival king, and run until that
// rival has dealt with it unprompted. The rival is the first kingdom in the list that is neither
// empty nor the player's, or null if there is none, so the tests assert it before use.
Kingdom* rivalOf(const Kingdom* me) {
    for (const auto& k : game::Kingdoms::All())
        if (k && k.get() != me) return k.get();
    return nullptr;
}

TEST(RivalErrands, ARivalFetchesABoosterNearIt) {
    scenario::ScenarioRun run;
    ASSERT_TRUE(run.boot(1, R"({"steps": [{"start": true}]})"));
    Kingdom* red = rivalOf(run.me);
    ASSERT_TRUE(red && red->king);
    ASSERT_TRUE(run.runUntil([] { return game::Level::current()->isPlaying(); }));
    // The neutral kingdom's spawner holds the unit it spawns from; the test copies that one, so it
    // gets a real booster at a place of its choosing.
    engine::SceneObject* original = game::Kingdoms::Neutral()->territory->spawner->spawnUnit.get();
    ASSERT_TRUE(original);
    const glm::vec3 at = red->king->position() + glm::vec3(-3.0f, 0, 0);
    auto* booster = run.world().instantiate(*original, at, glm::quat(1, 0, 0, 0))->getComponent<game::Booster>();
    // Run before the lifetime is set, so nothing the booster does in its first frames can
    // overwrite the 30.
    ASSERT_TRUE(run.run(0.1f));
    booster->shouldBeAlive = game::TimedBool(30.0f, true);  // long enough to be fetched
    // Compares identity: picking up some other booster does not count.
    ASSERT_TRUE(run.runUntil([&] { return red->king->booster.get() == booster; }, 60 * 15))
        << "the rival never took the booster 3 units away";
}

TEST(RivalErrands, ARivalMendsADamagedTowerOfItsOwn) {
    scenario::ScenarioRun run;
    ASSERT_TRUE(run.boot(1, R"({"steps": [{"start": true}]})"));
    Kingdom* red = rivalOf(run.me);
    ASSERT_TRUE(red && red->king);
    game::Tower* tower = nullptr;
    // There is no break, so the last tower found that is not a castle is taken.
    for (game::Tower* t : run.world().findComponents<game::Tower>())
        if (!t->isACastle()) tower = t;
    ASSERT_TRUE(tower);
    // Red's, beside its land, and badly hurt.
    tower->transform().setPosition(red->king->position() + glm::vec3(0, 0, -3.2f));
    // Taken out of the neutral units before red sets it up, so that it does not stay listed under
    // its former owner.
    game::Kingdoms::Neutral()->units->Release(tower);
    tower->Setup(red);
    // Set after Setup, so the tenth is of the maximum the tower has under red.
    tower->health(tower->maxHealth * 0.1f);
    const float hurt = tower->health();
    ASSERT_TRUE(run.runUntil([&] { return tower->health() > hurt + 1.0f; }, 60 * 30))
        << "the rival never came to mend its tower";
}

} // namespace
