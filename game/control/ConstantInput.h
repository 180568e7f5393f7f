#pragma once
// Two fixed numbers as the wish, set in level data.
#include "game/control/InputManager.h"

namespace game {

class ConstantInput : public InputManager {
    ENGINE_COMPONENT(ConstantInput)
public:
    float horizontalSpeed = 0.0f;  // -1..1, the wish along X
    float verticalSpeed = 0.0f;    // -1..1, the wish along Z

    float dx() const override { return horizontalSpeed; }
    float dy() const override { return verticalSpeed; }
    bool action() const override { return false; }
};

} // namespace game
