#pragma once
// The autoplay's input on the player's king: passes on its driver's wish (the rival
// controller put on the king) and, as the finger test player does, steps aside for a moment
// when the king is wedged and hardly moves while the driver wants it to go. Four looks a
// second, as a player would.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>

#include "engine/runtime/Ref.h"
#include "game/control/StoredInput.h"
#include "game/sim/Sidestep.h"

namespace game {

class King;

class AutopilotInput : public StoredInput {
    ENGINE_COMPONENT(AutopilotInput)
public:
    static constexpr int lookEvery = 15;  // frames between looks

    engine::Ref<InputManager> driver;
    engine::Ref<King> king;

    void seed(uint32_t s) { random_.seed(s); }

protected:
    void onUpdate() override;

private:
    std::mt19937 random_{1u};
    Sidestep sidestep_;
    int frames_ = 0;
    float sinceLook_ = 0.0f;
    bool stepping_ = false;
    glm::vec2 heading_{0.0f};
};

} // namespace game
