#include "game/sim/SimDriver.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalog.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/VisibilitySystem.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "engine/input/InputState.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/services/Cohort.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/ConstantInput.h"
#include "game/control/KingAI.h"
#include "game/control/Player.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPresenter.h"
#include "game/flow/Loader.h"
#include "game/flow/Main.h"
#include "game/sim/AutopilotInput.h"
#include "game/sim/FingerPilot.h"

namespace game {
namespace {

constexpr int kTouchId = 0;  // scripts move one finger
constexpr int kScreenWidth = 1080, kScreenHeight = 1920;
// The pilot sets out as bold as a rival can grow: at the rivals' starting courage its small
// claims only traded land with them, and levels of three and four kingdoms ran on undecided.
constexpr float kPilotCourage = 6.0f;

// The player's king's mover: the profile's kingdom names its king. Scenes without a profile
// may tag an object "Player" that carries a mover.
Player* findPlayerMover(engine::World& world) {
    if (Me* me = Me::me(); me && me->kingdom && me->kingdom->king) {
        if (Player* mover = me->kingdom->king->player.get()) return mover;
    }
    for (engine::SceneObject* o : world.findObjectsWithTag("Player"))
        if (Player* mover = o->getComponent<Player>()) return mover;
    return nullptr;
}

// Errors logged while it lives, for a message that explains a refused boot.
class ErrorLines {
public:
    ErrorLines()
        : id_(engine::Log::addSink([this](engine::LogLevel level, std::string_view text) {
              if (level == engine::LogLevel::Error) text_ += (text_.empty() ? "" : "\n") + std::string(text);
          })) {}
    ~ErrorLines() { engine::Log::removeSink(id_); }
    const std::string& text() const { return text_; }

private:
    int id_;
    std::string text_;
};

} // namespace

SimDriver::SimDriver(SimOptions options) : options_(std::move(options)) {}

SimDriver::~SimDriver() {
    trace_.detach();
    world_.reset();  // before the catalog it reads from
    catalog_.reset();
    engine::InputState::global().clear();
    if (options_.cohort) engine::Cohort::clearExplicit();
    // Lets go of the profile's file, so a temporary one can go.
    engine::KeyValueStore::openGlobalInMemory();
    if (tempProfile_) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

int SimDriver::fail(int code, std::string message) {
    exitCode_ = code;
    error_ = std::move(message);
    while (!error_.empty() && error_.back() == '\n') error_.pop_back();
    return code;
}

int SimDriver::boot() {
    std::string problem;
    if (!options_.script.empty() && !script_.load(options_.script, problem)) return fail(2, problem);
    if (!options_.trace.empty() && !trace_.open(options_.trace, problem)) return fail(2, problem);

    if (options_.profile.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "crownland-sim-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return fail(1, "cannot make a temporary profile folder");
        profile_ = pattern;
        tempProfile_ = true;
    } else {
        profile_ = options_.profile;
    }
    engine::KeyValueStore::openGlobal(profile_);
    if (options_.cohort) engine::Cohort::setExplicit(*options_.cohort);
    engine::InputState& input = engine::InputState::global();
    input.clear();
    input.setScreenSize(kScreenWidth, kScreenHeight);

    catalog_ = std::make_unique<engine::AssetCatalog>(options_.assets);
    world_ = std::make_unique<engine::World>();
    trace_.attach(*world_);
    engine::LoadReport report;
    if (!catalog_->open(report)) return fail(2, report.text());
    world_->setSceneCatalog(catalog_.get());
    // Layer names and which layers meet come from the project data.
    engine::PhysicsSystem::of(*world_).setLayers(engine::PhysicsLayers::from(catalog_->project()));
    // Rules that read isVisible (a king flinches only when seen) play the same without a window.
    world_->addSystem<engine::VisibilitySystem>(float(kScreenWidth) / float(kScreenHeight));

    ErrorLines errors;
    engine::SceneObject* main = world_->loadResource("Main");
    if (!main) return fail(2, errors.text().empty() ? "resources/Main.json: cannot load the main module" : errors.text());
    if (options_.level) {
        // Under the key the loader will read, which level data may change.
        const Loader* loader = main->getComponentInChildren<Loader>(true);
        const std::string key = loader ? loader->levelStoreKey : Loader::defaultLevelStoreKey;
        if (!engine::KeyValueStore::global().setInt(key, *options_.level)) return fail(1, "cannot store the level number in " + profile_.string());
    }
    if (!Main::Load(*world_)) return fail(2, errors.text());
    if (const Loader* loader = Loader::loader(); loader && !loader->bootProblem().empty())
        return fail(2, (options_.assets / "scenes.json").string() + ": " + loader->bootProblem());
    if (!world_->loadSceneNow(0)) return fail(2, world_->lastSceneError());
    noteLevel();
    return 0;
}

bool SimDriver::frame() {
    if (!world_ || exitCode_ != 0) return false;
    try {
        const auto began = std::chrono::steady_clock::now();
        const double cpu = engine::FrameTimes::threadSeconds();
        const uint64_t loads = world_->sceneLoads();
        engine::InputState::global().beginFrame();
        runScript();
        if (options_.autoplay) autoplay();
        seedPlay();
        world_->tick(frameStep);
        ++framesRun_;
        // A level's load runs on into the next frame, where its objects first start.
        const bool loaded = world_->sceneLoads() != loads;
        frameTimes_.add(engine::FrameTimes::threadSeconds() - cpu,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), loaded || loadedLast_);
        loadedLast_ = loaded;
        if (!world_->lastSceneError().empty()) {
            fail(2, world_->lastSceneError());
            return false;
        }
        noteLevel();
    } catch (const std::exception& e) {
        fail(1, std::string("the game failed: ") + e.what());
        return false;
    }
    return true;
}

void SimDriver::noteLevel() {
    Level* current = Level::current();
    if (!current || current == level_.get()) return;
    level_ = current;
    if (bringUpgrades()) return;
    if (options_.seed) engine::Random::global().setSeed(*options_.seed);
    startPressed_ = false;
    playSeeded_ = false;
    if (!options_.autoplay) return;
    if (options_.finger) {
        finger_pilot_ = std::make_unique<FingerPilot>(uint32_t(options_.seed.value_or(1)));
        return;
    }
    // On the king's own object: it lives and dies with the king.
    if (Me* me = Me::me(); me && me->kingdom && me->kingdom->king) {
        King* king = me->kingdom->king.get();
        auto* ai = king->object().addComponent<KingAI>();
        ai->self = king;
        ai->courage = kPilotCourage;
        autopilot_ = ai;
        // After the controller, so that it passes on this frame's wish.
        auto* input = king->object().addComponent<AutopilotInput>();
        input->driver = ai;
        input->king = king;
        input->seed(uint32_t(options_.seed.value_or(1)));
        autopilotInput_ = input;
    } else {
        engine::Log::warning("[Autoplay] this level has no player's king to drive");
    }
}

bool SimDriver::bringUpgrades() {
    // Units take their levels when the scene is built: a store that differs is written
    // (a saved store writes through) and the level is built again.
    if (!options_.upgrades) return false;
    Me* me = Me::me();
    Upgrades* store = me ? me->upgrades.get() : nullptr;
    if (!store || store->isAutomatic) return false;
    bool changed = false;
    for (Unit::Type type : store->types) {
        if ((*store)[type] == *options_.upgrades) continue;
        store->Set(type, *options_.upgrades);
        changed = true;
    }
    if (changed) Loader::Reload();
    return changed;
}

void SimDriver::seedPlay() {
    // The start of play reseeds the game from the clock, which a fixed frame step makes the
    // same for every run: the run's seed takes over again so that seeds still differ.
    const Level* level = Level::current();
    if (playSeeded_ || !options_.seed || !level || !level->isPlaying()) return;
    playSeeded_ = true;
    engine::Random::global().setSeed(*options_.seed);
}

KingAI* SimDriver::autopilot() const { return dynamic_cast<KingAI*>(autopilot_.get()); }

void SimDriver::autoplay() {
    Level* level = Level::current();
    if (!level) return;
    KingAI* ai = autopilot();
    // The controller subscribes to "Level.Playing" before its first frame; start waits for it.
    if (!startPressed_ && level->isStarted() && (!ai || ai->states.state())) {
        pressStart();
        startPressed_ = true;
    }
    if (level->isPlaying()) {
        InputManager* input = autopilotInput_.get();
        if (ai && input && ai->self && ai->self->player && ai->self->player->input.get() != input)
            ai->self->player->input = input;
        if (finger_pilot_) finger_pilot_->frame(engine::InputState::global());
        watch_.Observe(world_->time().time);
    }
}

bool SimDriver::decided() const { return outcome() != "running"; }

void SimDriver::runScript() {
    while (step_ < script_.steps.size()) {
        if (!advance(script_.steps[step_], stepFrame_)) {
            ++stepFrame_;
            return;
        }
        ++step_;
        stepFrame_ = 0;
    }
}

bool SimDriver::advance(const SimScript::Step& step, int64_t k) {
    engine::InputState& input = engine::InputState::global();
    switch (step.kind) {
    case SimScript::Kind::Start: {
        // Boot takes a frame or two: start waits for the level's start screen.
        const Level* level = Level::current();
        if (!level || !level->machine.state()) return false;
        pressStart();
        return true;
    }
    case SimScript::Kind::Wait:
        return k >= step.frames;
    case SimScript::Kind::Steer:
        if (k == 0) steer(step.value);
        if (k < step.frames) return false;
        steer({0.0f, 0.0f});
        return true;
    case SimScript::Kind::TouchDown:
        input.touchDown(kTouchId, step.value);
        finger_ = step.value;
        return true;
    case SimScript::Kind::TouchMove:
        input.touchMove(kTouchId, step.value);
        finger_ = step.value;
        return true;
    case SimScript::Kind::TouchUp:
        input.touchUp(kTouchId, step.value);
        finger_ = step.value;
        return true;
    case SimScript::Kind::TouchSlide: {
        if (k == 0) slideFrom_ = finger_;
        if (step.frames > 0 && k == 0) return false;
        const float f = step.frames > 0 ? float(k) / float(step.frames) : 1.0f;
        finger_ = slideFrom_ + (step.value - slideFrom_) * f;
        input.touchMove(kTouchId, finger_);
        return k >= step.frames;
    }
    case SimScript::Kind::Tap:
        if (k == 0) {
            input.touchDown(kTouchId, step.value);
            finger_ = step.value;
            return false;
        }
        input.touchUp(kTouchId, step.value);
        return true;
    }
    return true;
}

void SimDriver::pressStart() {
    // As the start control does; a level without an interface root starts directly.
    if (LevelPresenter* ui = LevelPresenter::active()) ui->StartTapped();
    else if (Level* level = Level::current()) level->StartPlaying();
}

void SimDriver::steer(glm::vec2 wish) {
    Player* mover = findPlayerMover(*world_);
    if (!mover) {
        engine::Log::warning("no player king");
        return;
    }
    auto* source = dynamic_cast<ConstantInput*>(steering_.get());
    if (!source || &source->object() != &mover->object()) {
        source = mover->object().addComponent<ConstantInput>();
        steering_ = source;
    }
    source->horizontalSpeed = wish.x;
    source->verticalSpeed = wish.y;
    mover->input = source;
}

std::string SimDriver::outcome() const {
    const Level* current = Level::current();
    if (current && current->isFinished()) return "won";
    if (current && current->isFailed()) return "lost";
    return "running";
}

int SimDriver::level() const {
    if (const Level* current = Level::current()) return current->number;
    return Loader::Level();
}

int SimDriver::gold() const {
    if (const Me* me = Me::me()) return me->gold();
    return engine::KeyValueStore::global().getInt(goldKey, defaultGold);
}

nlohmann::json SimDriver::summary() const {
    nlohmann::json out;
    out["outcome"] = outcome();
    out["level"] = level();
    out["gold"] = gold();
    nlohmann::json stats = nlohmann::json::object();
    if (Me* me = Me::me()) {
        const Stats s = me->GetStats();
        stats = {{"area", s.area}, {"enlisted", s.enlisted}, {"kills", s.kills},
                 {"casualities", s.casualities}, {"playTime", s.playTime}};
    }
    out["stats"] = stats;
    nlohmann::json kingdoms = nlohmann::json::array();
    auto describe = [&kingdoms](const Kingdom* k, bool alive) {
        nlohmann::json king = nullptr;
        if (k->king) king = {k->king->position().x, k->king->position().z};
        kingdoms.push_back({{"name", k->object().name()},
                            {"area", k->territory ? k->territory->area() : 0.0f},
                            {"alive", alive},
                            {"king", king}});
    };
    if (Kingdoms::instance())
        for (const auto& ref : Kingdoms::All())
            if (const Kingdom* k = ref.get()) describe(k, k->enabled());
    out["kingdoms"] = kingdoms;
    return out;
}

int SimDriver::finish() {
    if (finished_) return exitCode_;
    finished_ = true;
    if (exitCode_ == 0 && world_ && !options_.screenshot.empty()) {
        std::string problem;
        if (!screenshot_) fail(1, "cannot write the screenshot: this build has no offscreen rendering");
        else if (!screenshot_(*world_, options_.screenshot, problem)) fail(1, "cannot write the screenshot: " + problem);
    }
    if (world_) trace_.end(summary());
    if (exitCode_ == 0 && trace_.failed()) fail(1, options_.trace + ": the trace could not be written in full");
    return exitCode_;
}

int SimDriver::run() {
    if (boot() != 0) {
        finish();
        return exitCode_;
    }
    while (framesRun_ < options_.frames && frame())
        if (options_.autoplay && decided()) break;
    return finish();
}

} // namespace game
