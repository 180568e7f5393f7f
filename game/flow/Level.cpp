/*
 * Drives one level: onCreate takes its number from the Loader, onStart shows it and enters the
 * first state, and StartPlaying, Finish and Fail move on from there. Started and Playing do their
 * work in the state handlers, while the two end states are empty and Finish and Fail do the work
 * themselves. Both endings store a level number through Loader::Next, and Reload later opens it.
 * The presenter is looked up afresh at each use, because there may be none.
 */
#include "game/flow/Level.h"

#include <climits>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/services/Analytics.h"
#include "game/core/Channel.h"
#include "game/flow/LevelPresenter.h"
#include "game/flow/Loader.h"
#include "game/ui/HapticEngine.h"
#include "game/ui/SoundBoard.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Level, [](engine::FieldTable<Level>& t) {
    t.hook("OnStart", &Level::OnStart);
    t.hook("OnPlay", &Level::OnPlay);
    t.hook("OnFinish", &Level::OnFinish);
    t.hook("OnFail", &Level::OnFail);
    t.action("StartPlaying", &Level::StartPlaying);
    t.action("Finish", &Level::Finish);
    // Fail is overloaded, so the cast picks the one that takes no reason.
    t.action("Fail", static_cast<void (Level::*)()>(&Level::Fail));
    t.action("Reload", &Level::Reload);
});

engine::Ref<Level> Level::_current;

Level* Level::current() { return _current.get(); }

void Level::onCreate() {
    _current = this;
    // Copied once: Loader::Next changes the loader's number at the end, while this one goes on
    // naming the level being played.
    number = Loader::Level();
    machine = StateMachine();
    engine::Analytics::global().levelStarted(std::to_string(number));
}

void Level::onStart() {
    if (LevelPresenter* ui = LevelPresenter::active()) ui->ShowLevelNumber(number);
    machine.Start(GAME_STATE(Started));
}

// States are compared by (object, method), so they are built afresh from this level.
bool Level::isStarted() const { return inState(&Level::Started); }
bool Level::isPlaying() const { return inState(&Level::Playing); }
bool Level::isFinished() const { return inState(&Level::Finished); }
bool Level::isFailed() const { return inState(&Level::Failed); }

bool Level::inState(void (Level::*state)(Step)) const {
    return machine.state() == StateMachine::State::Of(const_cast<Level*>(this), state, "");
}

void Level::Started(Step step) {
    if (step != Step::Enter) return;
    if (LevelPresenter* ui = LevelPresenter::active()) ui->ShowStartScreen();
    Channel::Broadcast("Level.Started");
    OnStart.fire();
}

void Level::Playing(Step step) {
    // Enter and Exit both hide the start screen, but only Enter goes on to announce play, so
    // leaving for an end state does not fire OnPlay again.
    if (step == Step::Update) return;
    if (LevelPresenter* ui = LevelPresenter::active()) ui->HideStartScreen();
    if (step != Step::Enter) return;
    Channel::Broadcast("Level.Playing");
    OnPlay.fire();
}

void Level::Finished(Step) {}
void Level::Failed(Step) {}

void Level::StartPlaying() {
    if (isStarted()) machine.TransitionTo(GAME_STATE(Playing));
}

void Level::Finish() {
    // After a first Finish or Fail the level is no longer in play, so a second call saves and
    // reports nothing.
    if (!isPlaying()) return;
    machine.TransitionTo(GAME_STATE(Finished));
    OnFinish.fire();
    // Saved at once: quitting on the end screen resumes at the next level.
    Loader::Next(number < INT_MAX ? number + 1 : number);
    HapticEngine::NotificationFeedbackSuccess();
    SoundBoard::Play(SoundBoard::Cue::Victory);
    Channel::Broadcast("Level.Finished");
    // number is still the level just won: winning level 7 saves 8 but reports 7.
    engine::Analytics::global().levelFinished(true, 0, std::to_string(number));
    if (LevelPresenter* ui = LevelPresenter::active())
        ui->ShowEndScreen("VICTORY!", "Next Battle", {31 / 255.0f, 230 / 255.0f, 70 / 255.0f, 1.0f});
    engine::Log::info("FINISHED");
}

void Level::Fail() { Fail({}); }

void Level::Fail(std::string_view reason) {
    if (!isPlaying()) return;
    machine.TransitionTo(GAME_STATE(Failed));
    OnFail.fire();
    // The same number is stored again, so the end screen's button replays this level.
    Loader::Next(number);
    HapticEngine::NotificationFeedbackError();
    SoundBoard::Play(SoundBoard::Cue::Defeat);
    Channel::Broadcast("Level.Failed");
    engine::Analytics::global().levelFinished(false, 0, std::to_string(number));
    if (LevelPresenter* ui = LevelPresenter::active())
    {
        ui->ShowEndScreen("DEFEAT!", "Play Again", {245 / 255.0f, 77 / 255.0f, 27 / 255.0f, 1.0f});
        // Called even when no reason was given; the text is then empty.
        ui->ShowEndDetail(reason);
    }
    engine::Log::info("FAILED");
}

void Level::Reload() { Loader::Reload(); }

} // namespace game
