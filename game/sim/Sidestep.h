#pragma once
// A test player's way out of a wedge: a king that has hardly moved for a second while its
// player wants it to go stands against a ruin's flat face or in a crowd of its own, and a
// player wiggles sideways for a moment.
#include <random>

#include <glm/vec2.hpp>

namespace game {

class Sidestep {
public:
    static constexpr float still = 0.15f;    // world units per look below which the king stands
    static constexpr float patience = 1.0f;  // seconds standing before it steps aside
    static constexpr float length = 0.75f;   // seconds a sidestep lasts

    // Looks at the king's place `dt` seconds after the last look. True while a sidestep runs,
    // with its heading in `heading`.
    bool stepping(glm::vec2 at, float dt, glm::vec2& heading);
    // What to head for instead of `want` (a unit vector or zero) after a look that found no
    // sidestep running: `want` itself, or the start of a new sidestep square to it.
    glm::vec2 choose(glm::vec2 want, std::mt19937& random);

private:
    glm::vec2 lastAt_{0.0f};  // the king's place at the last look
    float stillTime_ = 0.0f;  // seconds it has hardly moved
    glm::vec2 heading_{0.0f};
    float left_ = 0.0f;       // seconds left of a sidestep
};

} // namespace game
