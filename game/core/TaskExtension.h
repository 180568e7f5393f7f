#pragma once
// Task scheduling available on every component.
#include <functional>

#include "engine/runtime/Component.h"
#include "game/core/Task.h"

namespace game::TaskExtension {

// A task run on behalf of `runner`; nothing happens until it is started (After, Now,
// Snychronously).
Task Schedule(engine::Component* runner, std::function<void()> action);

} // namespace game::TaskExtension
