#pragma once
// The pause menu: opened by its button on the playing screen, by Escape or P, or when the
// window loses the focus; it holds the game clock while it shows and offers resume, restart
// and the sound switch. It lives on an object that stays active; the menu itself is `screen`.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasText;
class SceneObject;
} // namespace engine

namespace game {

class TapButton;

class PauseScreen : public engine::Component {
    ENGINE_COMPONENT(PauseScreen)
public:
    engine::Ref<TapButton> button;   // the pause button shown during play
    engine::Ref<engine::SceneObject> screen;
    engine::Ref<TapButton> resume, restart, sound;

    bool paused() const { return _paused; }

    // Only while the level is playing.
    void Pause();
    void Resume();
    // Opens the level again from its start screen.
    void Restart();
    // Switches the sound on or off and keeps the choice.
    void ToggleSound();

protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void ShowSoundState();
    bool _paused = false;
};

} // namespace game
