#pragma once
// The rival kings' controller, an input source for its king's mover: it publishes the
// steering vector `behavior`, whose x and z are the wish. This holds the contract only; the
// behaviour states, the path planning and the steering fill in `direction` and `behavior`.
#include <glm/vec3.hpp>

#include "game/control/InputManager.h"

namespace game {

class KingAI : public InputManager {
    ENGINE_COMPONENT(KingAI)
public:
    glm::vec3 direction{0.0f};  // the current state's wished heading (Y stays 0)
    // The published steering vector: unit length, or zero (and zero until the first frame).
    glm::vec3 behavior{0.0f};

    float dx() const override { return behavior.x; }
    float dy() const override { return behavior.z; }
    bool action() const override { return false; }
};

} // namespace game
