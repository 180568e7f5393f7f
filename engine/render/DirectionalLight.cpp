#include "engine/render/DirectionalLight.h"

#include <glm/geometric.hpp>

#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

DirectionalLight* DirectionalLight::main(const World& world) {
    for (DirectionalLight* light : world.findComponents<DirectionalLight>())
        if (light->enabled()) return light;
    return nullptr;
}

glm::vec3 DirectionalLight::direction() const { return glm::normalize(transform().forward()); }

} // namespace engine
