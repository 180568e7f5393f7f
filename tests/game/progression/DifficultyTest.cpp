// The rivals' tuning at the start of play, the hand-holding of the first levels and the
// stored win spree.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/services/Cohort.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/KingAI.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/flow/Loader.h"
#include "game/progression/Difficulty.h"
#include "game/progression/Me.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Spawner.h"

using game::Difficulty;

namespace {

constexpr const char* kSpreeKey = "Difficulty.Adaptive.WinSpree";

// One rival's tunable parts with round starting values, the player's king, and as many
// difficulty objects on that rival as asked. The rival's parts sit on an inactive object:
// only their fields matter here.
struct DifficultyWorld {
    engine::World world;
    engine::KeyValueStore& store = engine::KeyValueStore::openGlobalInMemory();
    game::King* rivalKing = nullptr;
    game::KingAI* ai = nullptr;
    game::Spawner* spawner = nullptr;
    game::Player* mover = nullptr;
    game::Castle* capital = nullptr;
    game::King* playerKing = nullptr;
    std::vector<std::string> logs;
    int sink = -1;

    DifficultyWorld(int level, const std::string& cohort, float storedSpree, int objects = 1) {
        // The cohort and the spree go in before any difficulty object exists, because the spree is
        // read when the object is created.
        engine::Cohort::setExplicit(cohort);
        store.setFloat(kSpreeKey, storedSpree);
        // The sink keeps a pointer to this object, so a DifficultyWorld has to stay where it was
        // built, and the destructor takes the sink away before logs is destroyed.
        sink = engine::Log::addSink([this](engine::LogLevel, std::string_view t) { logs.emplace_back(t); });
        // The scope stays open to the end of the constructor, so the links set below, such as
        // d->ai, are in place before it closes.
        engine::World::BuildScope build(world);
        world.createObject("Main")->addComponent<game::Channel>();
        auto* loader = world.createObject("Loader")->addComponent<game::Loader>();
        loader->setEnabled(false);
        loader->levelNumber = level;

        engine::SceneObject* rival = world.createObject("Rival");
        rival->setActive(false);
        rivalKing = world.createObject("Rival King", rival)->addComponent<game::King>();
        rivalKing->maxHealth = 10.0f;
        rivalKing->_health = 10.0f;
        ai = rival->addComponent<game::KingAI>();
        ai->self = rivalKing;
        ai->courage = 3.0f;
        ai->waitTime = 5.0f;
        spawner = rival->addComponent<game::Spawner>();
        spawner->gap = 1.0f;
        mover = rival->addComponent<game::Player>();
        mover->maximumSpeed = 5.0f;
        capital = world.createObject("Rival Castle", rival)->addComponent<game::Castle>();
        capital->maxHealth = 20.0f;
        capital->_health = 20.0f;

        engine::SceneObject* home = world.createObject("Blue");
        auto* kingdom = home->addComponent<game::Kingdom>();
        engine::SceneObject* kingObject = world.createObject("Blue King", rival);  // inactive too
        playerKing = kingObject->addComponent<game::King>();
        playerKing->maxHealth = 10.0f;
        playerKing->_health = 10.0f;
        kingdom->king = playerKing;
        home->addComponent<game::Me>()->kingdom = kingdom;

        for (int i = 0; i < objects; ++i) {
            auto* d = world.createObject("Difficulty " + std::to_string(i))->addComponent<Difficulty>();
            d->ai = ai;
            d->spawner = spawner;
            d->player = mover;
            d->capital = capital;
        }
    }
    ~DifficultyWorld() {
        engine::Log::removeSink(sink);
        engine::Cohort::clearExplicit();
    }
    void frame() { world.tick(1.0f / 60.0f); }
    // Brings the world to the start of play. The tests look at the results right after the
    // broadcast, without another tick, so the tuning has to be done by the time Broadcast returns.
    void play() {
        frame();  // the difficulty objects subscribe before their first frame
        game::Channel::Broadcast("Level.Playing");
    }
    // The default of -99 is no value that a step expects, so a missing key fails the comparison
    // instead of passing for a spree of 0.
    float spree() const { return store.getFloat(kSpreeKey, -99.0f); }
};

// Expected factors on the starting values, rounded to four places. With w as the level weight, the
// rows fit health = w x (1 + c / 2), courage = w x (0.8 + c / 60), waiting divisor = w x (1 + c /
// 50) and gap divisor = w x (0.95 + c / 50); speed is half the waiting divisor. On level 10 with c
// = 5.2109 and w = 1.06, health is 1.06 x 3.60545 = 3.8218 and courage is 1.06 x 0.88685 = 0.9401.
struct TuningCase {
    const char* name;
    const char* cohort;
    int level;
    float spree;
    float c;            // the logged strength
    float health;       // rival king's health x
    float courage;      // x
    float waitDivisor;  // waiting time / this
    float gapDivisor;   // gap / this
    float speed;        // top speed x
    float capitalGain;  // capital health +
    float playerKing;   // the player's king's health x
    const char* levelLine;
};

}  // namespace

// Level 1 appears both with and without the adaptive cohort to show that only that cohort looks at
// the spree: "control" with a spree of 7 gets the same numbers as no cohort at all.
TEST(Difficulty, TunesTheRivalByLevelAndCohort) {
    const TuningCase cases[] = {
        {"adaptive, level 1, no spree", "diff-adaptive", 1, 0, 0.0f, 0.5526f, 0.4421f, 0.5526f, 0.5250f, 0.2763f, 11.0526f,
         5, "[Difficulty] Level: 1 | Wins: 0"},
        {"no cohort, level 1", "", 1, 0, 4.6151f, 1.8279f, 0.4846f, 0.6036f, 0.5760f, 0.3018f, 11.0526f, 5,
         "[Difficulty] Level: 1 "},
        {"another cohort is not adaptive", "control", 1, 7, 4.6151f, 1.8279f, 0.4846f, 0.6036f, 0.5760f, 0.3018f,
         11.0526f, 5, "[Difficulty] Level: 1 "},
        {"adaptive, level 6, no spree", "diff-adaptive", 6, 0, 0.2231f, 0.9068f, 0.6557f, 0.8194f, 0.7786f, 0.4097f,
         97.8947f, 1, "[Difficulty] Level: 6 | Wins: 0"},
        {"no cohort, level 9", "", 9, 0, 13.3965f, 7.4957f, 0.9963f, 1.2346f, 1.1859f, 0.6173f, 175.2632f, 1,
         "[Difficulty] Level: 9 "},
        {"adaptive, level 10, spree 3", "diff-adaptive", 10, 3, 5.2109f, 3.8218f, 0.9401f, 1.1705f, 1.1175f, 0.5852f,
         212.0f, 1, "[Difficulty] Level: 10 | Wins: 3"},
        {"no cohort, level 23", "", 23, 0, 17.1488f, 10.1489f, 1.1510f, 1.4236f, 1.3706f, 0.7118f, 487.6f, 1,
         "[Difficulty] Level: 23 "},
        {"a negative stored spree reads as 0", "diff-adaptive", 1, -4, 0.0f, 0.5526f, 0.4421f, 0.5526f, 0.5250f, 0.2763f,
         11.0526f, 5, "[Difficulty] Level: 1 | Wins: 0"},
    };
    for (const TuningCase& k : cases) {
        SCOPED_TRACE(k.name);
        DifficultyWorld w(k.level, k.cohort, k.spree);
        w.play();
        // The table's rounding error of up to 0.00005 grows with the starting value it multiplies,
        // to 0.0005 for a health of 10, hence the wide tolerance.
        EXPECT_NEAR(w.rivalKing->maxHealth, 10.0f * k.health, 2e-3f);
        // Health starts full, so the king has to be full again after the change: altering
        // maxHealth alone would leave him at 10.
        EXPECT_FLOAT_EQ(w.rivalKing->health(), w.rivalKing->maxHealth);
        EXPECT_NEAR(w.ai->courage, 3.0f * k.courage, 2e-3f);
        EXPECT_NEAR(w.ai->waitTime, 5.0f / k.waitDivisor, 2e-3f);
        EXPECT_NEAR(w.spawner->gap, 1.0f / k.gapDivisor, 2e-3f);
        EXPECT_NEAR(w.mover->maximumSpeed, 5.0f * k.speed, 2e-3f);
        EXPECT_NEAR(w.capital->maxHealth, 20.0f + k.capitalGain, 2e-2f);
        EXPECT_FLOAT_EQ(w.capital->health(), w.capital->maxHealth);
        EXPECT_FLOAT_EQ(w.playerKing->maxHealth, 10.0f * k.playerKing);
        EXPECT_FLOAT_EQ(w.playerKing->health(), w.playerKing->maxHealth);

        // The cohort as it came, the level line, then the factor.
        ASSERT_GE(w.logs.size(), 3u);
        const size_t n = w.logs.size();
        EXPECT_EQ(w.logs[n - 3], k.cohort);
        EXPECT_EQ(w.logs[n - 2], k.levelLine);
        const std::string factor = w.logs[n - 1];
        ASSERT_EQ(factor.rfind("[Difficulty] Factor: ", 0), 0u) << factor;
        EXPECT_EQ(factor.back(), ' ');
        // The prefix is 21 characters long; stof reads the number after it and stops at the
        // trailing space.
        EXPECT_NEAR(std::stof(factor.substr(21)), k.c, 1e-3f);
    }
}

TEST(Difficulty, LevelTenAndAboveWeighTheSameWhateverTheSpree) {
    // The capital's gain is 20 x level x the weight alone: 212 on level 10 for any spree.
    for (float spree : {0.0f, 2.0f, 40.0f}) {
        SCOPED_TRACE(spree);
        DifficultyWorld w(10, "diff-adaptive", spree);
        w.play();
        EXPECT_NEAR(w.capital->maxHealth, 232.0f, 1e-3f);
    }
    // Below level 10 the tested weights fit 0.5 + level / 19, so level 9 gives 0.5 + 0.4737 =
    // 0.9737; levels 10, 23 and 30 share 1.06.
    EXPECT_FLOAT_EQ(Difficulty::LevelFactor(30), 1.06f);
    EXPECT_NEAR(Difficulty::LevelFactor(9), 0.9737f, 1e-4f);
}

TEST(Difficulty, EveryDifficultyObjectOfAnEarlyLevelHoldsThePlayersHand) {
    DifficultyWorld w(2, "", 0, 2);
    w.play();
    // Both objects multiply the health of the same king by 5: 10 x 5 x 5 = 250. Were the help
    // given once per level, this would be 50.
    EXPECT_FLOAT_EQ(w.playerKing->maxHealth, 250.0f);
    EXPECT_FLOAT_EQ(w.playerKing->health(), 250.0f);
}

TEST(Difficulty, TheStartOfPlayReseedsFromTheClock) {
    DifficultyWorld w(3, "", 0);
    for (int i = 0; i < 30; ++i) w.frame();
    // The time is read before the broadcast with no tick in between, so the seed can be worked out
    // here: a time of 0.5 s gives 50. Comparing the first bits drawn then shows whether both
    // generators started from the same seed.
    const double t = w.world.time().time;
    game::Channel::Broadcast("Level.Playing");
    engine::Random expected(static_cast<int32_t>(std::nearbyint(t * 100.0)));
    EXPECT_EQ(engine::Random::global().nextBits(), expected.nextBits());
}

TEST(Difficulty, VictoriesAndDefeatsMoveTheStoredSpree) {
    struct Step {
        const char* what;
        int level;
        const char* key;
        float before;  // the stored spree the level loads with
        float after;   // what the outcome stores
    };
    // The victories above level 5 fit the larger of the level and 1.5 x spree + 1: from 0 on level
    // 6 that is max(6, 1) = 6, and from 20 on level 12 it is max(12, 31) = 31.
    const Step steps[] = {
        {"a victory on level 6 from 0", 6, "Level.Finished", 0, 6},
        {"then a defeat on level 7", 7, "Level.Failed", 6, 0.5f},
        {"a defeat on level 23 from 0", 23, "Level.Failed", 0, 2},
        {"a victory on level 5 changes nothing", 5, "Level.Finished", 3, 3},
        {"a long spree grows by half and one", 12, "Level.Finished", 20, 31},
        {"a defeat on level 2 from 0", 2, "Level.Failed", 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        DifficultyWorld w(s.level, "diff-adaptive", s.before);
        w.play();
        game::Channel::Broadcast(s.key);
        EXPECT_FLOAT_EQ(w.spree(), s.after);
    }
}

TEST(Difficulty, AnOutcomeTakesEffectAtTheNextLoadOnly) {
    DifficultyWorld w(8, "diff-adaptive", 1);
    w.play();
    game::Channel::Broadcast("Level.Finished");
    // The larger of 8 and 2.5 goes to the store at once, but the object keeps working with the 1
    // it loaded.
    EXPECT_FLOAT_EQ(w.spree(), 8.0f);
    // A second outcome in the same level still starts from the spree read at creation.
    game::Channel::Broadcast("Level.Failed");
    EXPECT_FLOAT_EQ(w.spree(), 0.0f);
}
