/*
 * Instances the boot resource on each call; a failed load returns null before anything is created,
 * and the persistent mark carries the module through scene changes.
 */
#include "game/flow/Main.h"

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace game {

engine::SceneObject* Main::Load(engine::World& world) {
    engine::Log::info("Loading Main");
    engine::SceneObject* resource = world.loadResource("Main");
    if (!resource) return nullptr;
    engine::SceneObject* module = world.instantiate(*resource);
    module->setName(moduleName);
    module->setPersistent(true);
    return module;
}

} // namespace game
