#pragma once
// Runs the real game headless, frame by frame at 1/60 s: the `crownland sim` command, and
// scenario tests in-process.
//
//   SimDriver sim(options);
//   if (int code = sim.boot()) return code;          // 2: bad arguments or data, see error()
//   while (sim.framesRun() < options.frames && sim.frame()) {}
//   return sim.finish();
//
// Boot: script and trace files are opened, the global store is opened on the profile (a fresh
// temporary folder unless one is given, removed again at the end), --level N is stored under
// the loader's key, the main module is created and scene 0 opened; the loader then opens the
// level scene at the end of the first frame. --seed S reseeds the global generator right
// after each level scene has been built, so the level is built from its own seed and play
// follows S. Each frame feeds the script's input, then ticks the world.
//
// With --autoplay a KingAI drives the player's king: it joins the king as soon as the level is
// built, start is pressed once it is ready, and it takes the mover over when play begins (the
// profile hands the king its touch input then). The run stops at victory or defeat, and a
// StuckWatch reports kings that stop getting anywhere.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/runtime/FrameTimes.h"
#include "engine/runtime/Ref.h"
#include "game/sim/SimOptions.h"
#include "game/sim/SimScript.h"
#include "game/sim/SimTrace.h"
#include "game/sim/StuckWatch.h"

namespace engine {
class AssetCatalog;
class Component;
class World;
} // namespace engine

namespace game {

class FingerPilot;
class InputManager;
class KingAI;
class Level;

class SimDriver {
public:
    // Writes one picture of the world; false with `error` set when it cannot.
    using Screenshot = std::function<bool(engine::World&, const std::string& file, std::string& error)>;

    static constexpr float frameStep = 1.0f / SimOptions::framesPerSecond;
    static constexpr const char* goldKey = "Me.Gold.RC1.2-0";
    static constexpr int defaultGold = 50;

    explicit SimDriver(SimOptions options);
    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

    // 0 when the game is up; otherwise the exit code (2 bad arguments or data, 1 the game
    // could not run) with the message in error().
    int boot();
    // One frame. False when the run must stop (a scene failed to load, the game threw):
    // exitCode() and error() say why.
    bool frame();
    // Ends the run: the screenshot, the trace's end line. The run's exit code.
    int finish();
    // boot, options.frames frames (with --autoplay: until the level is decided), finish.
    int run();
    // Autoplay only: the level is won or lost.
    bool decided() const;

    void setScreenshot(Screenshot screenshot) { screenshot_ = std::move(screenshot); }

    engine::World& world() { return *world_; }
    int64_t framesRun() const { return framesRun_; }
    // Wall time of the frames run so far.
    const engine::FrameTimes& frameTimes() const { return frameTimes_; }
    int exitCode() const { return exitCode_; }
    const std::string& error() const { return error_; }
    bool scriptDone() const { return step_ >= script_.steps.size(); }
    const std::filesystem::path& profileFolder() const { return profile_; }
    // Autoplay: the controller on the player's king (null before the level is built), and
    // how many times a king was seen stuck.
    KingAI* autopilot() const;
    int stuckKings() const { return watch_.stuckCount(); }

    // "won", "lost" or "running": the open level's state.
    std::string outcome() const;
    // The level played: the open level's number, else the loader's.
    int level() const;
    int gold() const;
    // The end line's fields: outcome, level, gold, stats, kingdoms.
    nlohmann::json summary() const;

private:
    int fail(int code, std::string message);
    // Runs the script's steps for this frame; a step that lasts stops here until later.
    void runScript();
    // True when the step is over after this frame's part (k: frames since it began).
    bool advance(const SimScript::Step& step, int64_t k);
    void pressStart();
    void steer(glm::vec2 wish);
    // Notes a newly built level scene and reseeds for it.
    void noteLevel();
    // With --upgrades: true when the player's store had to change and the level is rebuilt.
    bool bringUpgrades();
    // Autoplay's part of a frame, before the world ticks.
    void autoplay();
    void seedPlay();

    SimOptions options_;
    SimScript script_;
    SimTrace trace_;
    Screenshot screenshot_;
    std::filesystem::path profile_;
    bool tempProfile_ = false;
    std::unique_ptr<engine::AssetCatalog> catalog_;
    std::unique_ptr<engine::World> world_;

    size_t step_ = 0;
    int64_t stepFrame_ = 0;
    glm::vec2 finger_{0.0f};
    glm::vec2 slideFrom_{0.0f};
    engine::Ref<engine::Component> steering_;  // the constant wish given to the player's king
    engine::Ref<Level> level_;
    engine::Ref<engine::Component> autopilot_;  // the KingAI on the player's king
    engine::Ref<InputManager> autopilotInput_;  // what the king reads: the KingAI's wish, or a sidestep
    bool startPressed_ = false;
    bool playSeeded_ = false;  // the run's seed was given again once play began
    StuckWatch watch_;
    std::unique_ptr<FingerPilot> finger_pilot_;  // --finger: plays the player's king by touch

    int64_t framesRun_ = 0;
    engine::FrameTimes frameTimes_;
    bool loadedLast_ = false;  // the frame before loaded a scene
    int exitCode_ = 0;
    std::string error_;
    bool finished_ = false;
};

} // namespace game
