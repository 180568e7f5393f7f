#pragma once
// A source that never wishes anything: a king on it only slows down.
#include "game/control/InputManager.h"

namespace game {

class DisabledInput : public InputManager {
    ENGINE_COMPONENT(DisabledInput)
public:
    float dx() const override { return 0.0f; }
    float dy() const override { return 0.0f; }
    bool action() const override { return false; }
};

} // namespace game
