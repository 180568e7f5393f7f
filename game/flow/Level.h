#pragma once
// One per level scene: the level's state machine from the start screen to victory or
// defeat, its reports to analytics, and the saved level number at the end.
//
//   Started --StartPlaying--> Playing --Finish--> Finished
//                                     --Fail----> Failed
// Any other call is ignored, so the first of Finish and Fail decides the outcome.
#include <string_view>

#include "engine/assets/EventHook.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/core/StateMachine.h"
#include "game/core/Step.h"

namespace game {

class Level : public engine::Component {
    ENGINE_COMPONENT(Level)
public:
    // The level of the open scene, or null.
    static Level* current();

    StateMachine machine;
    int number = 1;  // copied from Loader.Level when created

    // Level designers' hooks (the "Events" of the level).
    engine::EventHook OnStart;   // fired on entering Started
    engine::EventHook OnPlay;    // fired on entering Playing
    engine::EventHook OnFinish;  // fired at victory
    engine::EventHook OnFail;    // fired at defeat

    // Started -> Playing; nothing in any other state.
    void StartPlaying();
    // Playing -> Finished (won); nothing in any other state.
    void Finish();
    // Playing -> Failed (lost); nothing in any other state. The reason, when given, is shown
    // on the end screen.
    void Fail();
    void Fail(std::string_view reason);
    // Opens the saved level (the end screen's button).
    void Reload();

    bool isStarted() const;
    bool isPlaying() const;
    bool isFinished() const;
    bool isFailed() const;

    // The states. They react to Enter (Playing also to Exit) and ignore Update.
    void Started(Step step);
    void Playing(Step step);
    void Finished(Step step);
    void Failed(Step step);

protected:
    void onCreate() override;
    void onStart() override;

private:
    bool inState(void (Level::*state)(Step)) const;

    static engine::Ref<Level> _current;
};

} // namespace game
