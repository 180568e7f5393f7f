/*
 * Builds a Task, moving the action into it without starting it.
 */
#include "game/core/TaskExtension.h"

#include <utility>

namespace game::TaskExtension {

Task Schedule(engine::Component* runner, std::function<void()> action) { return Task(runner, std::move(action)); }

} // namespace game::TaskExtension
