#pragma once
// The sun: light travelling along the object's +Z, plus the scene's hemispheric ambient
// (sky colour from above, ground colour from below). The renderer uses the first enabled one.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class World;

class DirectionalLight : public Component {
    ENGINE_COMPONENT(DirectionalLight)
public:
    glm::vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambientColor{0.62f, 0.70f, 0.82f, 1.0f};        // from the sky (normals up)
    glm::vec4 ambientGroundColor{0.36f, 0.33f, 0.30f, 1.0f};  // from below (normals down)
    float ambientIntensity = 0.55f;
    bool shadows = true;
    float shadowStrength = 0.6f;   // 0: shadows invisible, 1: shadowed parts get ambient only
    float shadowDistance = 60.0f;  // shadows are drawn this far from the camera

    // The first enabled light, or null.
    static DirectionalLight* main(const World& world);

    // Unit vector the light travels along (from the sun towards the ground).
    glm::vec3 direction() const;
};

} // namespace engine
