#pragma once
// What a rigid body starts with. Everything here can also be changed later on the world.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/BodyType.h"

namespace engine {

struct BodyDesc {
    BodyType type = BodyType::Dynamic;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;             // used while dynamic; kept for a kinematic body turned dynamic
    float linearDamping = 0.0f;    // fraction of velocity lost per second, 0..1
    float angularDamping = 0.05f;
    glm::vec3 angularFactor{1.0f}; // 0 on an axis locks rotation about that world axis
    uint64_t userId = 0;           // free for the owner, reported back in hits and events
};

} // namespace engine
