/*
 * An update adds this frame's push to dv, or takes the fallback's wish, or fades dv by a fifth.
 * ndv then turns 0.3 of the way towards dv and becomes the stored wish.
 */
#include "game/control/ContinuousInput.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "game/control/MobileInput.h"
#include "game/core/Vector2Extensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ContinuousInput, [](engine::FieldTable<ContinuousInput>& t) {
    t.field("sensitivity", &ContinuousInput::sensitivity).range(0, 100);
    t.ref("driver", &ContinuousInput::driver);
    t.ref("fallback", &ContinuousInput::fallback);
});

glm::vec2 ContinuousInput::movement() const {
    if (InputManager* d = driver.get()) return sensitivity * glm::vec2(d->dx(), d->dy());
    const glm::vec2 screen = MobileInput::screenSize();
    const glm::vec2 m = MobileInput::movement();
    const float side = std::min(screen.x, screen.y);
    // Dividing by a zero side would put NaN or infinity into dv, which carries over between
    // updates.
    if (side <= 0.0f) return glm::vec2(0.0f);
    // With sensitivity 1, a motion of 50 on a 1000 by 500 screen gives a push of 0.1.
    return sensitivity * m / side;
}

bool ContinuousInput::hasMovement() const {
    if (!driver) return MobileInput::touching();
    const glm::vec2 m = movement();
    return glm::dot(m, m) > 0.0f;
}

void ContinuousInput::onUpdate() {
    const glm::vec2 keys = fallback && !MobileInput::touching() ? glm::vec2(fallback->dx(), fallback->dy()) : glm::vec2(0.0f);
    if (hasMovement())
        dv = Vector2Extensions::ClampTo(dv + movement(), 1.0f);
    else if (glm::dot(keys, keys) > 0.0f)
        dv = Vector2Extensions::ClampTo(keys, 1.0f);
    else
        dv += (glm::vec2(0.0f) - dv) * 0.2f;
    ndv = Slerp(ndv, dv, 0.3f);
    _dx = ndv.x;
    _dy = ndv.y;
    _action = MobileInput::touchUp();
}

} // namespace game
