#pragma once
// An input source that works out its wish in its own per-frame work and keeps it for the
// mover to read.
#include "game/control/InputManager.h"

namespace game {

class StoredInput : public InputManager {
public:
    float dx() const override { return _dx; }
    float dy() const override { return _dy; }
    bool action() const override { return _action; }

protected:
    float _dx = 0.0f;
    float _dy = 0.0f;
    bool _action = false;
};

} // namespace game
