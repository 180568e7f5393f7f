#pragma once
// A virtual joystick: the offset of the finger from where the touch began, with a squared
// response so small offsets steer gently.
#include "game/control/StoredInput.h"

namespace game {

class JoystickInput : public StoredInput {
    ENGINE_COMPONENT(JoystickInput)
public:
    float sensitivity = 1.0f;  // 1..100

protected:
    void onUpdate() override;
};

} // namespace game
