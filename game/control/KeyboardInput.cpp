/*
 * Reads the two axes and the action key on an update, derives the push's angle, and rebuilds the
 * wish from that angle and the strength of each axis.
 */
#include "game/control/KeyboardInput.h"

#include <cmath>
#include <numbers>

#include "engine/assets/ComponentRegistry.h"
#include "game/core/MathExtensions.h"

namespace game {

using Key = engine::InputState::Key;

ENGINE_REGISTER_COMPONENT(KeyboardInput, [](engine::FieldTable<KeyboardInput>& t) {
    t.field("actionKey", &KeyboardInput::actionKey)
        .names({{"Left", Key::Left}, {"Right", Key::Right}, {"Up", Key::Up}, {"Down", Key::Down},
                {"W", Key::W}, {"A", Key::A}, {"S", Key::S}, {"D", Key::D},
                {"Space", Key::Space}, {"Escape", Key::Escape}, {"Return", Key::Return},
                {"Digit0", Key::Digit0}, {"Digit1", Key::Digit1}, {"Digit2", Key::Digit2},
                {"Digit3", Key::Digit3}, {"Digit4", Key::Digit4}, {"Digit5", Key::Digit5},
                {"Digit6", Key::Digit6}, {"Digit7", Key::Digit7}, {"Digit8", Key::Digit8},
                {"Digit9", Key::Digit9}, {"P", Key::P}, {"M", Key::M}});
});

void KeyboardInput::onUpdate() {
    const engine::InputState& input = engine::InputState::global();
    const float h = MathExtensions::Clamp(input.getAxis("Horizontal"), -1.0f, 1.0f);
    const float v = MathExtensions::Clamp(input.getAxis("Vertical"), -1.0f, 1.0f);
    const double length = std::hypot(double(h), double(v));
    // A push of no length has no direction, so the angle is set to 0 instead of being left to
    // atan2.
    angle = length < 1e-15 ? 0.0f : float(std::atan2(v, h) * 180.0 / std::numbers::pi);
    const double radians = angle * std::numbers::pi / 180.0;
    // |h| and |v| keep a half-pressed axis weaker than a full one.
    _dx = float(std::abs(h) * std::cos(radians));
    // The signs come from the cosine and sine. Both axes at 1 give 45 degrees and about 0.707
    // each, so length 1; both at 0.5 give about 0.354 each, so length 0.5.
    _dy = float(std::abs(v) * std::sin(radians));
    _action = input.keyDown(actionKey);
}

} // namespace game
