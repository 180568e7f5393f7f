/*
 * Registers the sun's settings with the ranges that data may give them, picks the light that
 * counts for a world, and derives its direction from the object's transform.
 */
#include "engine/render/DirectionalLight.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(DirectionalLight, [](FieldTable<DirectionalLight>& t) {
    t.field("color", &DirectionalLight::color).range(0, 1);
    t.field("intensity", &DirectionalLight::intensity).range(0, 8);
    t.field("ambientColor", &DirectionalLight::ambientColor).range(0, 1);
    t.field("ambientGroundColor", &DirectionalLight::ambientGroundColor).range(0, 1);
    t.field("ambientIntensity", &DirectionalLight::ambientIntensity).range(0, 8);
    t.field("shadows", &DirectionalLight::shadows);
    t.field("shadowStrength", &DirectionalLight::shadowStrength).range(0, 1);
    t.field("shadowDistance", &DirectionalLight::shadowDistance).range(1, 10000);
});

// Goes by the order in which findComponents lists the lights, so a second enabled light has no
// effect until the first is disabled.
DirectionalLight* DirectionalLight::main(const World& world) {
    for (DirectionalLight* light : world.findComponents<DirectionalLight>())
        if (light->enabled()) return light;
    return nullptr;
}

// Worked out anew on each call, so it follows the object as it turns and there is no stored copy
// to refresh.
glm::vec3 DirectionalLight::direction() const { return glm::normalize(transform().forward()); }

} // namespace engine
