#include "game/control/SequentialInput.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/core/Vector3Extensions.h"

namespace game {

// The command list is not level data yet: the loader has no form for a list of records.
ENGINE_REGISTER_COMPONENT(SequentialInput);

namespace {

// A zero direction is a pause: it counts as reached once the output has died down.
float alignment(const glm::vec3& direction, const glm::vec3& out) {
    const glm::vec3 target = Vector3Extensions::unit(direction);
    if (target == glm::vec3(0.0f)) return out.x * out.x + out.y * out.y < 1e-4f ? 1.0f : 0.0f;
    return target.x * out.x + target.y * out.y;
}

} // namespace

void SequentialInput::onStart() {
    if (commands.empty()) {
        ndir = glm::vec3(0.0f);
        setEnabled(false);
        return;
    }
    t = 0.0f;
    current = commands.front();
    ndir = current.direction;
}

void SequentialInput::onFixedUpdate() {
    if (commands.empty()) {
        setEnabled(false);
        return;
    }
    const float step = world().time().fixedDeltaTime;
    if (t <= current.duration) {
        const glm::vec3 target = Vector3Extensions::unit(current.direction);
        // A zero duration holds nothing: the output jumps to the direction.
        float f = current.duration > 0.0f ? MathExtensions::Clamp(t / current.duration, 0.0f, 1.0f) : 1.0f;
        if (dot <= 0.99f) f = std::max(f, MathExtensions::Clamp(current.acceleration * step, 0.0f, 1.0f));
        ndir.x += (target.x - ndir.x) * f;
        ndir.y += (target.y - ndir.y) * f;
        ndir.z = 0.0f;
    } else {
        t = 0.0f;
        commands.erase(commands.begin());
        if (commands.empty()) {
            setEnabled(false);
            return;
        }
        current = commands.front();
    }
    dot = alignment(current.direction, ndir);
    if (dot > 0.99f) t += step;
}

} // namespace game
