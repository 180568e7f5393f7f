#include "game/core/Task.h"

#include <utility>

namespace game {

Task::Task(engine::Component* runner, std::function<void()> action) : runner(runner), action(std::move(action)) {}

void Task::After(float delay) const {
    // The engine's delayed action checks the runner is active and enabled, and drops the
    // action when the runner is destroyed or deactivated before it is due.
    if (engine::Component* r = runner.get(); r && action) r->after(delay, action);
}

void Task::Now() const { After(0.0f); }

void Task::Snychronously() const {
    if (action) action();
}

} // namespace game
