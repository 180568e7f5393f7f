#pragma once
// The player's source: integrates the finger's recent motion into a steering vector, so a
// swipe sets a heading that a finger resting on the screen keeps, and a lifted finger lets
// fade. With a driver it integrates the driver's wish instead of the touch. A fallback (the
// keyboard) steers directly while no finger is down and it wishes something.
#include <glm/vec2.hpp>

#include "engine/runtime/Ref.h"
#include "game/control/StoredInput.h"

namespace game {

class ContinuousInput : public StoredInput {
    ENGINE_COMPONENT(ContinuousInput)
public:
    float sensitivity = 1.0f;              // 0..100
    engine::Ref<InputManager> driver;      // optional
    engine::Ref<InputManager> fallback;    // optional

    glm::vec2 dv{0.0f};   // the integrated steering vector, at most 1 long
    glm::vec2 ndv{0.0f};  // the smoothed output

protected:
    void onUpdate() override;

private:
    // This frame's push: the driver's wish, or the touch's motion in lengths of the screen's
    // short side (the same on both axes, so a diagonal drag steers diagonally).
    glm::vec2 movement() const;
    bool hasMovement() const;
};

} // namespace game
