#include "engine/navigation/NavigationSystem.h"

namespace engine {

NavigationSystem& NavigationSystem::of(World& world) {
    if (auto* s = world.system<NavigationSystem>()) return *s;
    return world.addSystem<NavigationSystem>();
}

} // namespace engine
