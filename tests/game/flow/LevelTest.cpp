// The level's life: start screen, play, and the exact order of steps at victory and defeat.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/services/Haptics.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/FlowWorld.h"
#include "game/flow/LevelPresenter.h"

namespace {

using game::Level;
using game::Loader;

// Everything that happens, in order, as one list of words.
std::vector<std::string>* journal = nullptr;

// A designer's target for the level's event hooks.
class HookProbe : public engine::Component {
    ENGINE_COMPONENT(HookProbe)
public:
    void Note() {
        journal->push_back("hook (stored " + std::to_string(engine::KeyValueStore::global().getInt(Loader::defaultLevelStoreKey)) + ")");
    }
};
ENGINE_REGISTER_COMPONENT(HookProbe, [](engine::FieldTable<HookProbe>& t) { t.action("Note", &HookProbe::Note); });

class FakeScreens : public game::LevelPresenter {
public:
    FakeScreens() { Register(this); }
    void ShowLevelNumber(int n) override { journal->push_back("label " + std::to_string(n)); }
    void ShowStartScreen() override { journal->push_back("start screen"); }
    void HideStartScreen() override { journal->push_back("hide start screen"); }
    void ShowEndScreen(std::string_view header, std::string_view button, glm::vec4 colour) override {
        journal->push_back("end screen " + std::string(header) + " / " + std::string(button) + " " +
                           std::to_string(int(colour.r * 255 + 0.5f)) + "," + std::to_string(int(colour.g * 255 + 0.5f)) + "," +
                           std::to_string(int(colour.b * 255 + 0.5f)) + "," + std::to_string(int(colour.a * 255 + 0.5f)));
    }
    void StartTapped() override {}
};

// A level scene opened at level 7, on its start screen, with a hook probe on OnFinish and
// OnFail and a fake interface. Only one lives at a time.
struct LevelRun {
    LevelRun() {
        engine::KeyValueStore::openGlobalInMemory();
        engine::KeyValueStore::global().setInt(Loader::defaultLevelStoreKey, 7);
        engine::Haptics::reset();
        journal = &events;
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            events.push_back(key + (source ? " from " + source->object().name() : ""));
        });
        logSink = engine::Log::addSink([this](engine::LogLevel, std::string_view text) {
            if (text == "FINISHED" || text == "FAILED") events.push_back("log " + std::string(text));
        });
        f.boot();
        f.frame();  // the level scene loads
        level = Level::current();
        auto* probe = level->object().addComponent<HookProbe>();
        level->OnFinish.bindings.push_back({engine::Ref<engine::Component>(probe), "Note"});
        level->OnFail.bindings.push_back({engine::Ref<engine::Component>(probe), "Note"});
        f.frame();  // its first frame: Started
    }
    ~LevelRun() {
        game::Channel::SetObserver(nullptr);
        engine::Log::removeSink(logSink);
        journal = nullptr;
    }
    std::vector<std::string> since(size_t from) const { return {events.begin() + long(from), events.end()}; }
    size_t stored() const { return size_t(engine::KeyValueStore::global().getInt(Loader::defaultLevelStoreKey)); }

    std::vector<std::string> events;
    FakeScreens screens;
    flowtest::FlowWorld f{10};
    Level* level = nullptr;
    int logSink = -1;
};

class LevelLife : public ::testing::Test {
protected:
    std::unique_ptr<LevelRun> run = std::make_unique<LevelRun>();
    Level* level = run->level;
};

TEST_F(LevelLife, StartsOnItsFirstFrameWithTheLevelNumber) {
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->number, 7);
    EXPECT_TRUE(level->isStarted());
    EXPECT_EQ(level->machine.ToString(), "Started");
    EXPECT_EQ(run->events, (std::vector<std::string>{"label 7", "start screen", "Level.Started"}));
}

TEST_F(LevelLife, StartPlayingHidesTheStartScreenAndBroadcastsOnce) {
    const size_t mark = run->events.size();
    level->StartPlaying();
    level->StartPlaying();  // no longer in Started
    EXPECT_TRUE(level->isPlaying());
    EXPECT_EQ(run->since(mark), (std::vector<std::string>{"hide start screen", "Level.Playing"}));
}

struct EndCase {
    const char* name;
    bool win;
    std::vector<std::string> steps;
    int stored;
    engine::Haptics::Feedback haptic;
};

TEST_F(LevelLife, VictoryAndDefeatRunTheirStepsInOrder) {
    const EndCase cases[] = {
        {"victory", true,
         {"hide start screen", "hook (stored 7)", "Level.Finished", "end screen VICTORY! / Next Battle 31,230,70,255", "log FINISHED"},
         8, engine::Haptics::Feedback::Success},
        {"defeat", false,
         {"hide start screen", "hook (stored 7)", "Level.Failed", "end screen DEFEAT! / Play Again 245,77,27,255", "log FAILED"},
         7, engine::Haptics::Feedback::Error},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        run.reset();
        run = std::make_unique<LevelRun>();
        run->level->StartPlaying();
        const size_t mark = run->events.size();
        engine::Haptics::reset();
        c.win ? run->level->Finish() : run->level->Fail();
        // Leaving Playing hides the start screen once more.
        EXPECT_EQ(run->since(mark), c.steps);
        // Stored at the moment of the end, before any button is pressed.
        EXPECT_EQ(run->stored(), size_t(c.stored));
        EXPECT_EQ(Loader::Level(), c.stored);
        EXPECT_EQ(engine::Haptics::total(), 1);
        EXPECT_EQ(engine::Haptics::last(), c.haptic);
    }
}

TEST_F(LevelLife, OnlyThePlayingStateCanEnd) {
    const size_t mark = run->events.size();
    level->Finish();  // still on the start screen
    level->Fail();
    EXPECT_TRUE(level->isStarted());
    EXPECT_EQ(run->stored(), 7u);

    level->StartPlaying();
    level->Finish();
    level->Fail();    // after a victory
    level->Finish();  // twice
    level->StartPlaying();
    EXPECT_TRUE(level->isFinished());
    int ends = 0;
    for (const std::string& e : run->since(mark)) ends += e == "Level.Finished" || e == "Level.Failed";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(run->stored(), 8u);
}

TEST_F(LevelLife, ReloadAfterVictoryOpensTheNextLevel) {
    level->StartPlaying();
    level->Finish();
    level->Reload();
    // A reference, not the address: the new level may be built where the old one was.
    const engine::Ref<Level> old = level;
    run->f.frame();
    ASSERT_NE(Level::current(), nullptr);
    EXPECT_FALSE(old) << "the old level went with its scene";
    EXPECT_EQ(Level::current()->number, 8);
    EXPECT_EQ(run->f.world.activeSceneIndex(), 8);
}

} // namespace
