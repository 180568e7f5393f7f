/*
 * Checks how unit levels are loaded, looked up, changed and stored. Each test builds a world
 * around a fresh in-memory store and a loader that carries the level number, then creates Upgrades
 * objects through make. Saved objects take their levels from store keys built from the object's
 * name, so a test has to put values in the store before calling make. Automatic ones work their
 * levels out from the loader's level number and leave the store alone.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/Loader.h"
#include "game/progression/Upgrades.h"

using game::Unit;
using game::Upgrades;
using Type = game::Unit::Type;

namespace {

struct UpgradesWorld {
    engine::World world;
    engine::KeyValueStore& store = engine::KeyValueStore::openGlobalInMemory();

    // A loader that only holds the level number, as the boot step leaves it.
    explicit UpgradesWorld(int level = 1) {
        engine::World::BuildScope build(world);
        auto* loader = world.createObject("Main")->addComponent<game::Loader>();
        loader->setEnabled(false);
        loader->levelNumber = level;
    }
    Upgrades* make(const std::string& name, std::vector<Type> types, bool automatic = false) {
        engine::World::BuildScope build(world);
        auto* u = world.createObject(name)->addComponent<Upgrades>();
        // Both fields are set while the scope is open, since the levels loaded depend on them;
        // callers can read the levels as soon as make returns.
        u->types = std::move(types);
        u->isAutomatic = automatic;
        return u;
    }
};

std::vector<Upgrades::Entry> entries(const Upgrades& u) { return {u.begin(), u.end()}; }

}  // namespace

TEST(Upgrades, FreshSavedStoreStartsAtOneInListedOrder) {
    UpgradesWorld w;
    Upgrades* u = w.make("Player", {Type::Soldier, Type::King, Type::Tower});
    EXPECT_EQ(u->keyPrefix(), "Upgrades.RC1.2-0.Player");
    EXPECT_EQ(u->Key(Type::Soldier), "Upgrades.RC1.2-0.Player.Soldier");
    EXPECT_EQ(entries(*u), (std::vector<Upgrades::Entry>{{Type::Soldier, 1}, {Type::King, 1}, {Type::Tower, 1}}));
    EXPECT_EQ(u->values, (std::vector<int32_t>{1, 1, 1}));
}

TEST(Upgrades, LevelsAreReadUnderTheObjectsNameAndWrittenThroughAtOnce) {
    UpgradesWorld w;
    w.store.setInt("Upgrades.RC1.2-0.Player.King", 4);
    w.store.setInt("Upgrades.RC1.2-0.Player.Tower", -2);  // used as it is
    Upgrades* u = w.make("Player", {Type::Soldier, Type::King, Type::Tower});
    EXPECT_EQ((*u)[Type::King], 4);
    EXPECT_EQ((*u)[Type::Tower], -2);
    // The name is part of the key, so this object does not see the 4 saved for Player and starts
    // at 1.
    EXPECT_EQ((*w.make("Renamed", {Type::King}))[Type::King], 1);

    // A castle's level is the towers'; a bought level is in the store before any Save.
    u->Set(Type::Castle, 3);
    EXPECT_EQ((*u)[Type::Tower], 3);
    EXPECT_EQ((*u)[Type::Castle], 3);
    EXPECT_EQ(w.store.getInt("Upgrades.RC1.2-0.Player.Tower"), 3);
    EXPECT_FALSE(w.store.hasKey("Upgrades.RC1.2-0.Player.Castle"));
}

TEST(Upgrades, AListedCastleKeepsItsOwnEntryAndSaveWritesEveryEntry) {
    UpgradesWorld w;
    w.store.setInt("Upgrades.RC1.2-0.Player.Castle", 5);
    Upgrades* u = w.make("Player", {Type::Tower, Type::Castle});
    EXPECT_EQ(entries(*u), (std::vector<Upgrades::Entry>{{Type::Tower, 1}, {Type::Castle, 5}}));
    EXPECT_EQ((*u)[Type::Castle], 1);  // reads go to the towers' entry

    // Emptied after loading, so whatever the store holds below was put there by Save.
    w.store.deleteAll();
    engine::LogCapture log;
    u->Save();
    EXPECT_TRUE(log.contains("[Upgrade] Saving..."));
    EXPECT_EQ(w.store.getInt("Upgrades.RC1.2-0.Player.Tower"), 1);
    EXPECT_EQ(w.store.getInt("Upgrades.RC1.2-0.Player.Castle"), 5);
}

TEST(Upgrades, AutomaticLevelsFollowTheLevelNumberAndAreNeverWritten) {
    // The expected value is 1 + level number / 4 in whole numbers: 3 gives 1, 4 gives 2, 11 gives
    // 3 and 12 gives 4.
    const std::pair<int, int32_t> cases[] = {{1, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {11, 3}, {12, 4}};
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        UpgradesWorld w(level);
        Upgrades* u = w.make("Rival", {Type::Soldier, Type::King, Type::Tower}, true);
        for (const auto& [type, value] : *u) EXPECT_EQ(value, expected);

        engine::LogCapture log;
        u->Set(Type::King, 9);
        u->Save();
        // Neither call may reach the store, and Save does not even log its line.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(w.store.hasKey("Upgrades.RC1.2-0.Rival.King"));
    }
}
