#pragma once
// An action run once on behalf of a component that owns the wait: the wait ends with the
// runner, so an action whose runner is destroyed or deactivated first never runs.
//   TaskExtension::Schedule(this, [this] { Respawn(); }).After(2.0f);
#include <functional>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Task {
public:
    Task() = default;
    Task(engine::Component* runner, std::function<void()> action);

    // If the runner is active and enabled now, runs the action once `delay` seconds of game
    // time from now; otherwise drops it without notice.
    void After(float delay) const;
    // After(0): the action runs from the frame loop on a later frame, never within the call.
    void Now() const;
    // Runs the action at once, within the call, whatever the runner's state.
    void Snychronously() const;

    engine::Ref<engine::Component> runner;
    std::function<void()> action;
};

} // namespace game
