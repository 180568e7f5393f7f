#pragma once
// The keyboard's "Horizontal" and "Vertical" axes, direction-normalised so a diagonal is no
// stronger than a straight push, and an action key.
#include "engine/input/InputState.h"
#include "game/control/InputManager.h"

namespace game {

class KeyboardInput : public InputManager {
    ENGINE_COMPONENT(KeyboardInput)
public:
    engine::InputState::Key actionKey = engine::InputState::Key::Space;
    // Degrees from +X to the axes' direction, counter-clockwise, -180..180; 0 with no push.
    float angle = 0.0f;

    float dx() const override { return _dx; }
    float dy() const override { return _dy; }
    bool action() const override { return _action; }

protected:
    void onUpdate() override;

private:
    float _dx = 0.0f;
    float _dy = 0.0f;
    bool _action = false;
};

} // namespace game
