#pragma once
// The keyboard's "Horizontal" and "Vertical" axes, direction-normalised so a diagonal is no
// stronger than a straight push, and an action key.
#include "engine/input/InputState.h"
#include "game/control/StoredInput.h"

namespace game {

class KeyboardInput : public StoredInput {
    ENGINE_COMPONENT(KeyboardInput)
public:
    engine::InputState::Key actionKey = engine::InputState::Key::Space;
    // Degrees from +X to the axes' direction, counter-clockwise, -180..180; 0 with no push.
    float angle = 0.0f;

protected:
    void onUpdate() override;
};

} // namespace game
