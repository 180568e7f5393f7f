// Whole runs in-process through the same driver as `crownland sim`: the level's broadcasts
// in order, the stored level after the end, the seed and the script's input.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/InputState.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/ConstantInput.h"
#include "game/control/Player.h"
#include "game/flow/Level.h"
#include "game/flow/Loader.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/sim/SimDriver.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "support/TempFolder.h"

namespace {

using game::Level;
using game::SimDriver;

// Each test writes a script into a temporary folder, boots a SimDriver on the options built here
// and steps it frame by frame until the state it wants to check is there. The level, the player
// and the input are reached through statics rather than the driver, so they are read only after
// boot() and often after some frames. The driver records the run in trace.jsonl in the same
// folder; the tests that read it back call finish() first.
class LevelFlowScenario : public ::testing::Test {
protected:
    game::SimOptions options(int level, const std::string& script) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = level;
        o.trace = (tmp / "trace.jsonl").string();
        o.script = (tmp / "script.json").string();
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before a driver is built from the options.
        std::ofstream(o.script) << script;
        return o;
    }
    // Frames until `done` holds, at most `limit`.
    static bool runUntil(SimDriver& sim, const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs no frame. A
        // frame that fails ends the wait as a failure, whatever the condition says.
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim.frame()) return false;
        // Tested once more, so a condition met by the very last allowed frame still counts.
        return done();
    }
    std::vector<nlohmann::json> trace() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(tmp / "trace.jsonl");
        // One JSON value per line. A blank or cut-off line makes parse throw, which fails the
        // test.
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    std::vector<std::string> levelKeys() const {
        std::vector<std::string> keys;
        // The type is checked first because a const lookup needs the key to exist, and other kinds
        // of line may carry no "key". rfind from position 0 matches only at the start, so it is a
        // prefix test.
        for (const auto& j : trace())
            if (j["type"] == "broadcast" && j["key"].get<std::string>().rfind("Level.", 0) == 0) keys.push_back(j["key"]);
        return keys;
    }
    testsupport::TempFolder tmp;
};

// One way for a level to end and what must follow. For level 2 a win stores 3, the next level,
// while a defeat leaves 2.
struct EndCase {
    const char* name;
    bool win;
    const char* key;
    const char* outcome;
    int stored;
};

TEST_F(LevelFlowScenario, AStartedLevelEndsOnceAndStoresTheNextLevel) {
    const EndCase cases[] = {{"victory", true, "Level.Finished", "won", 3}, {"defeat", false, "Level.Failed", "lost", 2}};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, on the same trace path. The exact key list below therefore
        // also requires that the second run's trace holds nothing of the first.
        SimDriver sim(options(2, R"({"steps": [{"start": true}, {"wait": 0.5}]})"));
        ASSERT_EQ(sim.boot(), 0) << sim.error();
        ASSERT_TRUE(runUntil(sim, [] { return Level::current() && Level::current()->isPlaying(); }));
        EXPECT_EQ(sim.world().activeSceneName(), "Level 2");
        Level* level = Level::current();
        c.win ? level->Finish() : level->Fail();
        // Later calls from the other callers change nothing.
        level->Finish();
        level->Fail();
        EXPECT_EQ(engine::KeyValueStore::global().getInt(game::Loader::defaultLevelStoreKey), c.stored);
        // The driver has to keep running after the end; the outcome is read only after these ten
        // frames.
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(sim.frame());
        EXPECT_EQ(sim.outcome(), c.outcome);
        EXPECT_EQ(sim.finish(), 0) << sim.error();
        EXPECT_EQ(levelKeys(), (std::vector<std::string>{"Level.Started", "Level.Playing", c.key}));
        EXPECT_EQ(trace().back()["outcome"], c.outcome);
    }
}

TEST_F(LevelFlowScenario, WithoutStartNothingPlays) {
    SimDriver sim(options(1, R"({"steps": []})"));
    sim.boot();
    ASSERT_EQ(sim.exitCode(), 0) << sim.error();
    // Sixty frames give the level time to play by itself. Being built announces Level.Started, but
    // Level.Playing needs the script's start step.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(sim.frame());
    sim.finish();
    EXPECT_EQ(levelKeys(), (std::vector<std::string>{"Level.Started"}));
}

TEST_F(LevelFlowScenario, TheSeedTakesOverOnceTheLevelIsBuilt) {
    game::SimOptions o = options(3, R"({"steps": []})");
    o.seed = 99;
    SimDriver sim(o);
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    // Stops at the first frame with a level, before later frames can draw from the global
    // generator.
    ASSERT_TRUE(runUntil(sim, [] { return Level::current() != nullptr; }));
    EXPECT_EQ(sim.world().activeSceneIndex(), 3);
    engine::Random expected(99);
    // Equal first draws show that the global generator was seeded with 99 and not used since. One
    // draw too many during the build would already part them.
    EXPECT_EQ(engine::Random::global().nextBits(), expected.nextBits());
}

// The expected king's health at level 3 is 10 * (0.06 + 1) = 10.6, compared exactly and not within
// a tolerance.
TEST_F(LevelFlowScenario, UpgradesBuildTheLevelAgainWithThePlayersUnitsAtThatLevel) {
    game::SimOptions o = options(5, R"({"steps": [{"start": true}, {"wait": 0.5}]})");
    o.upgrades = 3;
    SimDriver sim(o);
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    ASSERT_TRUE(runUntil(sim, [] { return Level::current() && Level::current()->isPlaying(); }));
    game::Me* me = game::Me::me();
    ASSERT_TRUE(me && me->upgrades && me->kingdom && me->kingdom->king);
    for (game::Unit::Type t : me->upgrades->types) EXPECT_EQ((*me->upgrades)[t], 3) << game::Upgrades::TypeName(t);
    // Built once with the stored levels and once more with the new ones; the king set up at 3.
    EXPECT_EQ(me->kingdom->king->maxHealth, 10.0f * (3.0f / 50.0f + 1.0f));
    EXPECT_EQ(sim.finish(), 0) << sim.error();
    int builds = 0;
    for (const auto& j : trace())
        if (j["type"] == "log" && j["text"] == "[Island Builder] Building...") ++builds;
    EXPECT_EQ(builds, 2);
    // The second build announces Level.Started again, but play begins only once, on the rebuilt
    // level.
    EXPECT_EQ(levelKeys(), (std::vector<std::string>{"Level.Started", "Level.Started", "Level.Playing"}));
}

TEST_F(LevelFlowScenario, SteerGivesThePlayersKingAWishForItsSecondsThenZero) {
    SimDriver sim(options(1, R"({"steps": [{"wait": 0.1}, {"steer": [0.5, -1], "seconds": 0.5}]})"));
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    ASSERT_TRUE(runUntil(sim, [] { return Level::current() != nullptr; }));
    // The player's king, named by the profile's kingdom.
    ASSERT_TRUE(game::Me::me() && game::Me::me()->kingdom && game::Me::me()->kingdom->king);
    game::Player* mover = game::Me::me()->kingdom->king->player.get();
    ASSERT_NE(mover, nullptr);
    // The steer step follows a 0.1 wait, so the wish is not there at once. 0.5 is exact in binary,
    // which makes == sound here.
    ASSERT_TRUE(runUntil(sim, [&] { return mover->input && mover->input->dx() == 0.5f; }));
    // Kept across the frames below, so the king must hold the same input object until the script
    // is done.
    const game::InputManager* wish = mover->input.get();
    EXPECT_FLOAT_EQ(wish->dx(), 0.5f);
    EXPECT_FLOAT_EQ(wish->dy(), -1.0f);
    ASSERT_TRUE(runUntil(sim, [&] { return sim.scriptDone(); }));
    EXPECT_EQ(wish->velocity(), glm::vec3(0.0f));
}

TEST_F(LevelFlowScenario, ATapIsDownOnOneFrameAndUpOnTheNext) {
    SimDriver sim(options(1, R"({"steps": [{"tap": [100, 200]}]})"));
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    // A reference to the shared state, so each check sees what the latest frame left there.
    const engine::InputState& input = engine::InputState::global();
    ASSERT_TRUE(sim.frame());
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, engine::InputState::TouchPhase::Began);
    EXPECT_EQ(input.touch(0).position, glm::vec2(100.0f, 200.0f));
    // The released touch is still listed for this frame, with its phase Ended, so the count stays
    // 1.
    ASSERT_TRUE(sim.frame());
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, engine::InputState::TouchPhase::Ended);
    EXPECT_EQ(input.screenWidth(), 1080);
    EXPECT_EQ(input.screenHeight(), 1920);
}

} // namespace
