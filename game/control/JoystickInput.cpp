/*
 * Turns the touch's displacement into the stored wish on an update, measuring each axis against
 * its own screen side.
 */
#include "game/control/JoystickInput.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "game/control/MobileInput.h"
#include "game/core/Vector2Extensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(JoystickInput, [](engine::FieldTable<JoystickInput>& t) {
    t.field("sensitivity", &JoystickInput::sensitivity).range(1, 100);
});

void JoystickInput::onUpdate() {
    const glm::vec2 screen = MobileInput::screenSize();
    const glm::vec2 d = MobileInput::displacement();
    glm::vec2 v(0.0f);
    if (screen.x > 0.0f && screen.y > 0.0f) v = sensitivity * glm::vec2(d.x / screen.x, d.y / screen.y);
    // dot(v, v) is the squared length: an offset of length 0.5 gives a wish of 0.25.
    const glm::vec2 out = Vector2Extensions::unit(v) * glm::dot(v, v);
    _dx = out.x;
    _dy = out.y;
    _action = MobileInput::touchUp();
}

} // namespace game
