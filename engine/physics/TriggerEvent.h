#pragma once
// A change of overlap between a trigger collider and another collider during one step.
// The user ids are copied in so that an exit still maps back after a collider was removed.
#include <cstdint>

#include "engine/physics/ColliderId.h"

namespace engine {

struct TriggerEvent {
    enum class Kind { Enter, Exit };

    Kind kind = Kind::Enter;
    ColliderId trigger;
    ColliderId other;
    uint64_t triggerUserId = 0;
    uint64_t otherUserId = 0;
};

} // namespace engine
