/*
 * Ties an agent to its world's navigation system while it is enabled, and turns the corners that
 * system writes into rt_ into a steering velocity. Requests go the other way: setDestination()
 * raises a flag in rt_ for the system to pick up, and only while the agent holds a slot.
 */
#include "engine/navigation/NavAgent.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(NavAgent, [](FieldTable<NavAgent>& t) {
    t.field("speed", &NavAgent::speed).atLeast(0);
    t.field("radius", &NavAgent::radius).atLeast(0);
    t.field("acceleration", &NavAgent::acceleration).atLeast(0);
    t.field("angularSpeed", &NavAgent::angularSpeed);
    t.field("updateRotation", &NavAgent::updateRotation);
});

void NavAgent::onEnable() { NavigationSystem::of(world()).attach(*this); }

void NavAgent::onDisable() {
    if (auto* system = world().system<NavigationSystem>()) system->detach(*this);
}

void NavAgent::setDestination(glm::vec3 target) {
    destination_ = target;
    if (rt_.slot >= 0) rt_.requested = true;
}

void NavAgent::resetPath() {
    if (rt_.slot < 0) return;
    if (auto* system = world().system<NavigationSystem>()) system->resetPath(*this);
}

glm::vec3 NavAgent::desiredVelocity() const {
    if (!rt_.hasPath || rt_.cornerCount <= 0) return glm::vec3(0.0f);
    const glm::vec3 p = transform().position();
    // The object may reach a corner between two navigation updates: then the next one leads.
    const float reach = std::clamp(radius * 0.5f, 0.05f, 0.5f);
    // Corners within reach (0.15 for radius 0.3) are skipped, but the last one always ends the
    // loop, which keeps i inside the array.
    int i = 0;
    glm::vec2 d(0.0f);
    for (;; ++i) {
        d = {rt_.corners[size_t(i)].x - p.x, rt_.corners[size_t(i)].z - p.z};
        if (i + 1 >= rt_.cornerCount || glm::dot(d, d) > reach * reach) break;
    }
    const float dist = glm::length(d);
    const bool end = i + 1 == rt_.cornerCount && rt_.lastIsEnd;
    // Also keeps the division by dist below away from zero.
    if (dist < (end ? 0.01f : 1e-4f)) return glm::vec3(0.0f);
    // With speed 3.5 and acceleration 8, braking begins about 0.77 before the end; at 0.25 left, v
    // is 2.
    float v = speed;
    // Braking at `acceleration` stops just at the end: v = sqrt(2 a d).
    if (end && acceleration > 0.0f) v = std::min(speed, std::sqrt(2.0f * acceleration * dist));
    return glm::vec3(d.x, 0.0f, d.y) * (v / dist);
}

} // namespace engine
