/*
 * Connects a component to the crowd simulation: enabling attaches it, disabling detaches it, and
 * the setters keep a local copy while passing changes on when it is in a crowd. That copy lets
 * team, velocity and pinning be set before it joins.
 */
#include "engine/crowd/CrowdAgent.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/crowd/CrowdSystem.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CrowdAgent, [](FieldTable<CrowdAgent>& t) {
    t.field("radius", &CrowdAgent::radius).atLeast(0);
    t.field("height", &CrowdAgent::height).atLeast(0);
    t.field("reachOffset", &CrowdAgent::reachOffset);
    t.field("reachRadius", &CrowdAgent::reachRadius).atLeast(0);
});

void CrowdAgent::onEnable() { CrowdSystem::of(world()).attach(*this); }

void CrowdAgent::onDisable() {
    if (auto* s = world().system<CrowdSystem>()) s->detach(*this);
}

void CrowdAgent::setTeam(uint32_t team) {
    team_ = team;
    if (rt_.system) rt_.system->crowd().setTeam(rt_.id, team);
}

glm::vec3 CrowdAgent::velocity() const {
    if (pinned_) return glm::vec3(0.0f);
    if (rt_.system) {
        const glm::vec2 v = rt_.system->crowd().velocity(rt_.id);
        // The crowd is flat: its second coordinate is the world's z.
        return {v.x, 0.0f, v.y};
    }
    return velocity_;
}

void CrowdAgent::setVelocity(const glm::vec3& v) {
    if (pinned_) return;
    velocity_ = {v.x, 0.0f, v.z};
    if (rt_.system) rt_.system->crowd().setVelocity(rt_.id, {v.x, v.z});
}

void CrowdAgent::setPinned(bool pinned) {
    // Must run before pinned_ is set, because setVelocity() ignores a pinned agent.
    if (pinned && !pinned_) setVelocity(glm::vec3(0.0f));  // it starts again from rest
    pinned_ = pinned;
    if (rt_.system) rt_.system->crowd().setFlags(rt_.id, pinned ? CrowdWorld::kPinned : 0u);
}

} // namespace engine
