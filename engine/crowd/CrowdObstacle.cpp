/*
 * Registers the component's fields with their limits and joins or leaves the world's crowd as it
 * is enabled or disabled.
 */
#include "engine/crowd/CrowdObstacle.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/crowd/CrowdSystem.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CrowdObstacle, [](FieldTable<CrowdObstacle>& t) {
    t.field("radius", &CrowdObstacle::radius).atLeast(0);
    t.field("height", &CrowdObstacle::height).atLeast(0);
    t.field("share", &CrowdObstacle::share).range(0, 1);
});

void CrowdObstacle::onEnable() { CrowdSystem::of(world()).attach(*this); }

void CrowdObstacle::onDisable() {
    // Looks the system up without making one, as of() would.
    if (auto* s = world().system<CrowdSystem>()) s->detach(*this);
}

} // namespace engine
