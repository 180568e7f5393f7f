#pragma once
// A starter level run in-process through the sim driver, for scenarios that need to reach
// into the game while it plays.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/flow/Level.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/geometry/Territory.h"
#include "game/units/AutoSpawn.h"
#include "game/units/Castle.h"
#include "game/control/Player.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Soldier.h"
#include "game/units/UnitManager.h"
#include "support/TempFolder.h"

namespace scenario {

// Living soldiers of the kingdom.
inline int soldiersOf(const game::Kingdom* k) {
    int n = 0;
    for (const auto& u : *k->units)
        if (auto* s = dynamic_cast<game::Soldier*>(u.get()); s && !s->dying()) ++n;
    return n;
}

// The kingdom's king stands still: its mover gets no input.
inline void hold(game::Kingdom* k) {
    if (k && k->king && k->king->player) k->king->player->input = nullptr;
}

// The kingdom's steady spawning off, so only what a test asks for enlists.
inline void quiet(game::Kingdom* k) {
    k->territory->autoSpawnProbability = 0.0f;
    if (k->capital && k->capital->autoSpawn) k->capital->autoSpawn->setEnabled(false);
}

struct ScenarioRun {
    testsupport::TempFolder tmp;
    std::unique_ptr<game::SimDriver> sim;
    game::Kingdom* me = nullptr;  // the player's kingdom

    // Boots level `n` (with `script`, when given) and runs until the level scene is built.
    // Returns false (after reporting why) when it could not.
    bool boot(int n, const std::string& script = {}, int seed = 1) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = n;
        o.seed = seed;
        if (!script.empty()) {
            o.script = (tmp / "script.json").string();
            std::ofstream(o.script) << script;
        }
        sim = std::make_unique<game::SimDriver>(o);
        if (int code = sim->boot()) {
            ADD_FAILURE() << "boot: " << code << " " << sim->error();
            return false;
        }
        if (!runUntil([] { return game::Level::current() && game::Me::me() && game::Me::me()->kingdom; })) {
            ADD_FAILURE() << "the level did not come up";
            return false;
        }
        me = game::Me::me()->kingdom.get();
        return true;
    }
    bool runUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim->frame()) return false;
        return done();
    }
    bool run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            if (!sim->frame()) return false;
        return true;
    }
    engine::World& world() { return sim->world(); }
};

} // namespace scenario
