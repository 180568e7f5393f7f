// The interface in whole runs through the sim driver: the start screen's panels, a finger on
// the real start button, the end screens and "Next Battle" into the next level, headless;
// with GL, pictures of the start, victory and defeat screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/canvas/Canvas.h"
#include "engine/input/InputState.h"
#include "engine/canvas/CanvasDrawList.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/ui/EndScreen.h"
#include "game/ui/PauseScreen.h"
#include "game/ui/StartScreen.h"
#include "game/ui/TapButton.h"
#include "game/ui/UI.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

#ifdef CROWNLAND_HAS_GL
#include <stb_image.h>

#include "engine/render/gl/WorldSnapshot.h"
#endif

namespace {

using game::Level;
using game::SimDriver;

// The start button sits at the bottom centre, the end button below the statistics (pixels
// from the bottom left of the 1080 x 1920 screen, as a script gives them).
constexpr const char* kTapStart = R"({"tap": [540, 220]})";
constexpr const char* kTapEnd = R"({"tap": [540, 460]})";
// The four legs cancel out, up and down for 1.5 s each and right and left for 1 s each, so the
// walk traces a rectangle back to its start and closes the claim. It is a bare run of steps,
// without brackets, so that a test can splice it between other steps.
constexpr const char* kWalk = R"({"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1},
    {"steer": [0, -1], "seconds": 1.5}, {"steer": [-1, 0], "seconds": 1})";

// Each test boots the real game on a written script of waits and touches, then steps frames
// itself. The script acts at its own times, so the frames a test runs must be fitted between the
// script's steps.
class InterfaceScenario : public ::testing::Test {
protected:
    // The steps go in as a comma-separated list without the surrounding brackets, which are added
    // here. The profile folder belongs to the test and not to the boot, so a second boot in one
    // test finds what the first one stored.
    void boot(int level, const std::string& steps) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = level;
        o.profile = (tmp / "profile").string();
        o.script = (tmp / "script.json").string();
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the driver is built.
        std::ofstream(o.script) << R"({"steps": [)" + steps + "]}";
        // Assigning builds the new driver before the old one is destroyed. Tests that boot twice
        // therefore reset sim before the second boot, so that two drivers never overlap.
        sim = std::make_unique<SimDriver>(o);
        ASSERT_EQ(sim->boot(), 0) << sim->error();
        ASSERT_TRUE(runUntil([] { return Level::current() && game::UI::appearance(); }));
    }
    // The limit counts frames: the default 1800 is 30 s at 60 frames a second. The condition is
    // tested before each frame, so one that already holds runs no frame, and a frame() that
    // returns false ends the wait as a failure.
    bool runUntil(const std::function<bool()>& done, int limit = 1800) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim->frame()) return false;
        // The condition is asked once more here, even when it has just ended the loop, so it must
        // give the same answer twice and have no side effects that count.
        return done();
    }
    // Adding 0.5 rounds to the nearest whole frame, so a product that lands just under a whole
    // number does not lose one: 0.3 s gives 18 frames, 3.2 s gives 192.
    bool seconds(float s) {
        for (int i = 0; i < int(s * 60.0f + 0.5f); ++i)
            if (!sim->frame()) return false;
        return true;
    }
    // Every text the canvases would draw now, laid out headless.
    std::vector<std::string> shown() const {
        engine::CanvasDrawList list;
        for (engine::Canvas* c : sim->world().findComponents<engine::Canvas>()) c->paint(list, {1080, 1920}, nullptr);
        return list.texts();
    }
    // Compares whole texts, not parts of them: looking for "1" is not satisfied by "LEVEL 1", and
    // upper and lower case differ.
    bool showing(const std::string& text) const {
        const std::vector<std::string> t = shown();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Gives the first living entry that is not the player's own kingdom, or null when there is
    // none or no player exists yet. The pointer is not owned, so it must not be kept across a
    // scene change.
    game::Kingdom* rival() const {
        for (const auto& k : game::Kingdoms::All())
            if (k && game::Me::me() && k.get() != game::Me::me()->kingdom.get()) return k.get();
        return nullptr;
    }

    // Declared before sim so that it is destroyed after it: the driver still has its profile and
    // script folder while it shuts down.
    testsupport::TempFolder tmp;
    std::unique_ptr<SimDriver> sim;
};

TEST_F(InterfaceScenario, TheStartScreenListsTheUpgradesAndAFingerOnStartPlays) {
    boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 1})");
    // Stays short of the script's 0.5 s wait, so the checks below see the start screen before the
    // finger comes down.
    ASSERT_TRUE(seconds(0.3f));
    for (const char* text : {"LEVEL 1", "Soldier", "King", "Tower", "Level 1", "START"}) EXPECT_TRUE(showing(text)) << text;
    const std::vector<std::string> t = shown();
    // All four amounts read the same, so only counting them shows that none is missing.
    EXPECT_EQ(std::count(t.begin(), t.end(), "50"), 4) << "three prices and the purse";
    game::UI* ui = game::UI::appearance();
    ui->OnEndButtonPressed();  // not during play, and not before it either: nothing happens here
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    ui = game::UI::appearance();
    ASSERT_NE(ui, nullptr) << "still the same scene";
    ui->OnEndButtonPressed();  // during play: nothing
    ui->OnStartButtonPressed();  // a second start: nothing
    ASSERT_TRUE(seconds(0.5f));
    EXPECT_TRUE(Level::current()->isPlaying());
    EXPECT_FALSE(ui->starter->object().activeInHierarchy()) << "the start screen is gone 0.4 s after the press";
    EXPECT_FALSE(showing("START"));
    EXPECT_TRUE(showing("LEVEL 1"));
}

TEST_F(InterfaceScenario, AfterVictoryNextBattleTappedOpensTheNextLevel) {
    // Tap start, walk a claim, then wait on the end screen and tap its button.
    // The walk waits for play to have begun: the profile hands the king its live input then.
    boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 0.2}, )" + kWalk + R"(, {"wait": 5}, )" + kTapEnd +
                R"(, {"wait": 1})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    // The script still has 0.2 s of waiting and 5 s of walking to do (1.5 + 1 + 1.5 + 1), so 6 s
    // covers the whole walk with some room.
    ASSERT_TRUE(seconds(6.0f));  // the walk closes a claim into land
    const float gained = game::Me::me()->stats.area;
    EXPECT_GT(gained, 1.0f);
    ASSERT_NE(rival(), nullptr);
    // Removing the only opponent is the shortest way to a win; the level has to notice it within 5
    // frames.
    rival()->Destroy();
    ASSERT_TRUE(runUntil([] { return Level::current()->isFinished(); }, 5));
    game::EndScreen* end = game::UI::appearance()->end.get();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->object().activeInHierarchy());
    ASSERT_TRUE(seconds(2.0f));
    EXPECT_TRUE(showing("VICTORY!"));
    EXPECT_TRUE(showing("Next Battle"));
    EXPECT_FALSE(end->button->enabled()) << "the button takes touches only once it has popped in";
    EXPECT_EQ(end->button->tint, glm::vec4(31 / 255.0f, 230 / 255.0f, 70 / 255.0f, 1.0f));
    // Accepts the converted area or one less, so a display that rounds and one that cuts off both
    // pass. With 5.0 gained, 5.0 * 124.32 = 621.6 rounds to 622, and 621 is accepted as well.
    EXPECT_TRUE(showing(std::to_string(int(std::lround(gained * 124.32f))) + " ft\u00b2") ||
                showing(std::to_string(int(std::lround(gained * 124.32f)) - 1) + " ft\u00b2"));
    ASSERT_TRUE(seconds(1.0f));
    EXPECT_TRUE(end->button->enabled());
    // The end button's tap comes about 10.2 s into the script after the start tap (0.2 + 5 + 5),
    // while the test has used about 9 s, so the button is already enabled when it lands. The null
    // check covers the frames in which no level is current.
    ASSERT_TRUE(runUntil([] { return Level::current() && Level::current()->number == 2; }, 400)) << "the script taps Next Battle";
    EXPECT_EQ(sim->world().activeSceneName(), "Level 2");
    ASSERT_TRUE(runUntil([] { return game::UI::appearance() != nullptr; }, 5));
    ASSERT_TRUE(seconds(0.2f));
    EXPECT_TRUE(showing("LEVEL 2"));
    EXPECT_TRUE(Level::current()->isStarted()) << "the next level waits on its start screen";
}

TEST_F(InterfaceScenario, AfterDefeatPlayAgainOpensTheSameLevel) {
    boot(2, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 5}, )" + kTapEnd + R"(, {"wait": 1})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    ASSERT_TRUE(seconds(0.5f));
    Level::current()->Fail();
    ASSERT_TRUE(seconds(3.0f));
    EXPECT_TRUE(showing("DEFEAT!"));
    EXPECT_TRUE(showing("Play Again"));
    EXPECT_TRUE(showing("1")) << "no kills shows 1";
    // The reloaded level has the same number as the lost one, so only a different object shows
    // that the reload has happened.
    const Level* failed = Level::current();
    ASSERT_TRUE(runUntil([failed] { return Level::current() && Level::current() != failed && Level::current()->isStarted(); }, 400));
    EXPECT_EQ(Level::current()->number, 2);
}

TEST_F(InterfaceScenario, PlayAgainStillAnswersOnceThePlayersKingdomHasFallen) {
    // The fallen kingdom's object is switched off; the touch state the buttons read must live on.
    boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 6}, )" + kTapEnd + R"(, {"wait": 1})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    ASSERT_TRUE(seconds(0.5f));
    game::Me::me()->kingdom->Destroy();
    ASSERT_TRUE(runUntil([] { return Level::current()->isFailed(); }, 5));
    // Confirms the condition this test is about: the kingdom's object really is inactive before
    // the script's finger reaches Play Again.
    EXPECT_FALSE(game::Me::me()->kingdom->object().activeInHierarchy());
    const engine::Ref<Level> failed = Level::current();  // reads as gone once destroyed
    ASSERT_TRUE(runUntil([&failed] { return !failed && Level::current() && Level::current()->isStarted(); }, 600))
        << "the tap on Play Again reloads the level";
    EXPECT_EQ(Level::current()->number, 1);
}

TEST_F(InterfaceScenario, PauseHoldsTheGameUntilResumeAndRestartOpensTheLevelAgain) {
    // The pause button sits in the top left corner, the menu's buttons down the middle.
    constexpr const char* kTapPause = R"({"tap": [84, 1846]})";
    // After the start tap the script waits 1 s and pauses, 1 s and taps Resume at height 1080, 1 s
    // and pauses again, then 0.5 s and taps Restart at height 850. The waits below follow these
    // gaps.
    boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 1}, )" + kTapPause + R"(, {"wait": 1}, {"tap": [540, 1080]},
        {"wait": 1}, )" + kTapPause + R"(, {"wait": 0.5}, {"tap": [540, 850]}, {"wait": 1})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    game::PauseScreen* pause = sim->world().findComponent<game::PauseScreen>();
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(runUntil([pause] { return pause->paused(); }, 90)) << "the pause button answers";
    const game::Kingdom* red = rival();
    const glm::vec3 king = red->king->position();
    const double clock = sim->world().time().time;
    // Shorter than the 1 s before the Resume tap, so the checks run while the menu is up. The
    // script's waits go on during the pause although the world's clock stands still, or that tap
    // would never come.
    ASSERT_TRUE(seconds(0.8f));
    EXPECT_TRUE(showing("PAUSED"));
    EXPECT_TRUE(showing("Resume"));
    EXPECT_TRUE(showing("Restart"));
    EXPECT_EQ(sim->world().time().time, clock) << "the game clock is held";
    EXPECT_EQ(red->king->position(), king) << "nobody moves";
    ASSERT_TRUE(runUntil([pause] { return !pause->paused(); }, 60)) << "Resume answers";
    ASSERT_TRUE(seconds(0.2f));
    EXPECT_GT(sim->world().time().time, clock);
    EXPECT_FALSE(showing("PAUSED"));
    ASSERT_TRUE(runUntil([pause] { return pause->paused(); }, 90));
    const engine::Ref<Level> paused = Level::current();
    ASSERT_TRUE(runUntil([&paused] { return !paused && Level::current() && Level::current()->isStarted(); }, 120))
        << "Restart opens the level again";
    EXPECT_EQ(Level::current()->number, 1);
    // Restart is chosen while the game is held, so the new level must not inherit the stopped time
    // scale.
    EXPECT_EQ(sim->world().timeScale(), 1.0f);
}

TEST_F(InterfaceScenario, EscapeAndALostFocusPauseOnlyDuringPlay) {
    using Key = engine::InputState::Key;
    boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 30})");
    game::PauseScreen* pause = sim->world().findComponent<game::PauseScreen>();
    ASSERT_NE(pause, nullptr);
    engine::InputState& input = engine::InputState::global();
    // A frame of the world with events fed as the window feeds them, after the frame began.
    auto frameWith = [&](const std::function<void()>& feed) {
        input.beginFrame();
        feed();
        sim->world().tick(SimDriver::frameStep);
    };
    frameWith([&] { input.focusLost(); });  // on the start screen: nothing to hold
    EXPECT_FALSE(pause->paused());
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
    // Key down and key up go into separate frames, so that each call is a complete press and the
    // next one counts as new.
    auto press = [&](Key k) {
        frameWith([&] { input.key(k, true); });
        frameWith([&] { input.key(k, false); });
    };
    press(Key::Escape);
    EXPECT_TRUE(pause->paused());
    press(Key::Escape);
    EXPECT_FALSE(pause->paused());
    press(Key::P);
    EXPECT_TRUE(pause->paused());
    press(Key::P);
    frameWith([&] { input.focusLost(); });
    EXPECT_TRUE(pause->paused());
    pause->Resume();
    EXPECT_EQ(sim->world().timeScale(), 1.0f);
}

TEST_F(InterfaceScenario, TheSoundSwitchIsKeptForTheNextRun) {
    engine::AudioMixer& mixer = engine::AudioMixer::global();
    for (bool first : {true, false}) {
        boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 5})");
        ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
        game::PauseScreen* pause = sim->world().findComponent<game::PauseScreen>();
        ASSERT_NE(pause, nullptr);
        pause->Pause();
        ASSERT_TRUE(seconds(0.1f));
        if (first) {
            EXPECT_TRUE(showing("Sound: On"));
            pause->ToggleSound();
            ASSERT_TRUE(seconds(0.1f));
            EXPECT_TRUE(mixer.muted());
            sim.reset();
            // The mixer is global and outlives the driver, so its mute is cleared by hand;
            // otherwise the second pass would find it muted without anything having been read from
            // the store.
            mixer.setMuted(false);  // as a new run of the game starts
        } else {
            EXPECT_TRUE(mixer.muted()) << "read back from the store";
            EXPECT_TRUE(showing("Sound: Off"));
            // Also leaves the shared mixer unmuted for tests that run later in the same process.
            pause->ToggleSound();
            EXPECT_FALSE(mixer.muted());
        }
    }
}

TEST_F(InterfaceScenario, TheEndScreenSaysWhyTheLevelWasLostAndWhatAVictoryBrought) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "victory" : "defeat");
        boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 5})");
        ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
        // The mixer's request counts carry on across passes and tests, so they are noted here and
        // only the increase is checked.
        const int defeats = engine::AudioMixer::global().requests("defeat");
        const int victories = engine::AudioMixer::global().requests("victory");
        if (win) {
            game::Me::me()->AddGold(30, glm::vec3(0.0f));
            rival()->Destroy();
        } else {
            game::Me::me()->kingdom->king->Destroy();
        }
        ASSERT_TRUE(seconds(2.0f));
        EXPECT_TRUE(showing(win ? "+30 gold won" : "Your king has fallen"));
        EXPECT_EQ(engine::AudioMixer::global().requests("defeat"), defeats + (win ? 0 : 1));
        EXPECT_EQ(engine::AudioMixer::global().requests("victory"), victories + (win ? 1 : 0));
        EXPECT_FALSE(engine::AudioMixer::global().outputOpen()) << "headless: no sound device";
        sim.reset();
    }
}

#ifdef CROWNLAND_HAS_GL
// Pictures go to $CROWNLAND_PICTURES when set (to look at them), else to the test's folder.
std::filesystem::path pictureFolder(const testsupport::TempFolder& tmp) {
    if (const char* dir = std::getenv("CROWNLAND_PICTURES")) return dir;
    return tmp.path();
}

// Holds 4 bytes per pixel, row after row from the top, so heights here run opposite to the
// script's taps, which count from the bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Pixels in the box (fractions of the picture, from the top left) matching `test`.
    int count(float x0, float y0, float x1, float y1, const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        // Edges are cut to whole pixels and the far edge is left out. For 0.84 to 0.92 of 1920
        // rows, 1612.8 and 1766.4 become rows 1612 to 1765.
        for (int y = int(y0 * height); y < int(y1 * height); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
};

bool white(int r, int g, int b) { return r > 235 && g > 235 && b > 235; }

TEST_F(InterfaceScenario, PicturesOfTheStartVictoryAndDefeatScreens) {
    const std::filesystem::path dir = pictureFolder(tmp);
    // Returns an empty string on success and the reason otherwise. The picture goes through a PNG
    // file and is read back, so the file left for viewing is the one the checks measure.
    auto take = [&](const std::string& name, Picture& out) {
        const std::string file = (dir / name).string();
        std::string error;
        if (!engine::renderWorldToPng(sim->world(), 1080, 1920, file, &error)) return error;
        int n = 0;
        // The final 4 asks for RGBA whatever the file holds, which the fixed stride in count()
        // relies on; n only receives the file's own channel count.
        unsigned char* data = stbi_load(file.c_str(), &out.width, &out.height, &n, 4);
        if (!data) return std::string("unreadable picture");
        out.rgba.assign(data, data + size_t(out.width) * out.height * 4);
        stbi_image_free(data);
        return std::string();
    };
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "victory" : "defeat");
        boot(1, std::string(R"({"wait": 0.5}, )") + kTapStart + R"(, {"wait": 9})");
        ASSERT_TRUE(seconds(0.4f));
        Picture start;
        // The start screen is the same in both passes, so it is pictured only in the first.
        if (win) {
            const std::string error = take("start.png", start);
            if (!error.empty()) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
            // The START face is orange, the level label white at the top.
            EXPECT_GT(start.count(0.2f, 0.84f, 0.8f, 0.92f, [](int r, int g, int b) { return r > 230 && g > 150 && g < 200 && b < 60; }), 20000);
            EXPECT_GT(start.count(0.3f, 0.03f, 0.7f, 0.1f, white), 2000);
        }
        ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }, 120));
        win ? rival()->Destroy() : Level::current()->Fail();
        ASSERT_TRUE(seconds(3.2f));
        Picture end;
        const std::string error = take(win ? "victory.png" : "defeat.png", end);
        if (!error.empty()) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
        // The header is white across the upper third; the button in its colour below the stats.
        EXPECT_GT(end.count(0.1f, 0.27f, 0.9f, 0.38f, white), 8000);
        // Two lambdas have different types, so both are wrapped in std::function to give the
        // conditional a single type.
        const auto tint = win ? std::function<bool(int, int, int)>([](int r, int g, int b) { return g > 200 && r < 80 && b < 100; })
                              : std::function<bool(int, int, int)>([](int r, int g, int b) { return r > 220 && g < 110 && b < 60; });
        // The box surrounds the spot the end tap uses: 460 from the bottom is 1460 from the top,
        // and 1460 / 1920 is about 0.76, between 0.71 and 0.79.
        EXPECT_GT(end.count(0.25f, 0.71f, 0.75f, 0.79f, tint), 20000);
        sim.reset();
    }
}
#endif

} // namespace
