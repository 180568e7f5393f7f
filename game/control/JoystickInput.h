#pragma once
// A virtual joystick: the offset of the finger from where the touch began, with a squared
// response so small offsets steer gently.
#include "game/control/InputManager.h"

namespace game {

class JoystickInput : public InputManager {
    ENGINE_COMPONENT(JoystickInput)
public:
    float sensitivity = 1.0f;  // 1..100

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
