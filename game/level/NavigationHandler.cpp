/*
 * Keeps the most recently created handler reachable through a static reference, and on start sets
 * the world's search budget before building the walking surface.
 */
#include "game/level/NavigationHandler.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/runtime/World.h"

namespace game {

ENGINE_REGISTER_COMPONENT(NavigationHandler, [](engine::FieldTable<NavigationHandler>& t) {
    t.ref("surface", &NavigationHandler::surface);
    t.action("Update Surfaces", &NavigationHandler::UpdateSurface);
});

engine::Ref<NavigationHandler> NavigationHandler::handler_;

NavigationHandler* NavigationHandler::handler() { return handler_.get(); }

// Replaces any earlier handler, which still builds its own surface on start.
void NavigationHandler::onCreate() { handler_ = this; }

void NavigationHandler::onStart() {
    engine::NavigationSystem::of(world()).setPathfindingBudget(kPathfindingBudget);
    UpdateSurface();
}

void NavigationHandler::UpdateSurface() {
    // A disabled handler builds nothing, even when the action is called by hand.
    if (!enabled()) return;
    if (engine::NavSurface* s = surface.get()) s->build();
}

} // namespace game
