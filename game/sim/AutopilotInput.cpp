/*
 * Copies the driver's wish into the stored input every frame; on every fifteenth frame the
 * sidestep may replace it with a heading that holds until a later look.
 */
#include "game/sim/AutopilotInput.h"

#include "engine/runtime/World.h"
#include "game/units/King.h"

namespace game {

void AutopilotInput::onUpdate() {
    const InputManager* d = driver.get();
    const glm::vec3 w = d ? d->velocity() : glm::vec3(0.0f);
    const glm::vec2 want{w.x, w.z};
    sinceLook_ += world().time().deltaTime;
    if (++frames_ % lookEvery == 0) {
        if (const King* k = king.get()) {
            const glm::vec3 at = k->position();
            if (!sidestep_.stepping({at.x, at.z}, sinceLook_, heading_)) {
                heading_ = sidestep_.choose(want, random_);
                // choose returns want unchanged unless a sidestep starts, so exact comparison is
                // enough.
                stepping_ = heading_ != want;
            }
        }
        sinceLook_ = 0.0f;
    }
    const glm::vec2 out = stepping_ ? heading_ : want;
    _dx = out.x;
    _dy = out.y;
    _action = d && d->action();
}

} // namespace game
