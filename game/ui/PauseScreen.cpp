/*
 * Polls the keys and the level each frame and turns them into calls to Pause and Resume, which the
 * menu's buttons reach through the registered actions. The _paused flag ties the world's time
 * scale and the menu's visibility together, so both change only in those two methods, apart from
 * the initial hiding and the clean-up on destruction.
 */
#include "game/ui/PauseScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/input/InputState.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/ui/SoundBoard.h"
#include "game/ui/TapButton.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PauseScreen, [](engine::FieldTable<PauseScreen>& t) {
    t.ref("button", &PauseScreen::button);
    t.ref("screen", &PauseScreen::screen);
    t.ref("resume", &PauseScreen::resume);
    t.ref("restart", &PauseScreen::restart);
    t.ref("sound", &PauseScreen::sound);
    t.action("Pause", &PauseScreen::Pause);
    t.action("Resume", &PauseScreen::Resume);
    t.action("Restart", &PauseScreen::Restart);
    t.action("ToggleSound", &PauseScreen::ToggleSound);
});

void PauseScreen::onStart() {
    if (screen) screen->setActive(false);
    ShowSoundState();
}

void PauseScreen::onUpdate() {
    const engine::InputState& input = engine::InputState::global();
    using Key = engine::InputState::Key;
    const bool key = input.keyDown(Key::Escape) || input.keyDown(Key::P);
    if (input.keyDown(Key::M)) ToggleSound();
    const Level* level = Level::current();
    const bool playing = level && level->isPlaying();
    // Acts only when the button's visibility differs from what is wanted, so it is not armed again
    // every frame.
    if (button && button->object().activeSelf() != (playing && !_paused)) {
        if (playing && !_paused) button->Arm();
        else button->Hide();
    }
    if (_paused) {
        // A level that stops playing also closes the menu; otherwise the clock would stay at zero.
        if (key || !playing) Resume();
    } else if (playing && (key || input.lostFocus())) {
        Pause();
    }
}

void PauseScreen::Pause() {
    const Level* level = Level::current();
    // Actions can call this at any moment, so the conditions are tested here as well as in
    // onUpdate.
    if (_paused || !level || !level->isPlaying()) return;
    _paused = true;
    world().setTimeScale(0.0f);
    if (screen) screen->setActive(true);
    for (TapButton* b : {resume.get(), restart.get(), sound.get()})
        if (b) b->Arm();
    ShowSoundState();
}

void PauseScreen::Resume() {
    if (!_paused) return;
    _paused = false;
    // Sets the normal rate, not the one in force before the pause.
    world().setTimeScale(1.0f);
    if (screen) screen->setActive(false);
}

void PauseScreen::Restart() {
    // Resuming first lets the level reload with a running clock and the menu closed.
    Resume();
    if (Level* level = Level::current()) level->Reload();
}

void PauseScreen::ToggleSound() {
    SoundBoard::SetMuted(!SoundBoard::Muted());
    ShowSoundState();
}

void PauseScreen::ShowSoundState() {
    if (sound) sound->text(SoundBoard::Muted() ? "Sound: Off" : "Sound: On");
}

void PauseScreen::onDestroy() {
    // The time scale belongs to the world, so a stop left behind would outlast this component.
    if (_paused) world().setTimeScale(1.0f);
}

} // namespace game
