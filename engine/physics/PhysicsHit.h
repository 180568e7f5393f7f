#pragma once
// The nearest hit of a cast.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/BodyId.h"
#include "engine/physics/ColliderId.h"

namespace engine {

struct PhysicsHit {
    ColliderId collider;
    BodyId body;                 // invalid for a collider without a body
    uint64_t colliderUserId = 0;
    uint64_t bodyUserId = 0;
    float distance = 0.0f;       // along the cast from its origin (for shapes: how far the shape moved)
    glm::vec3 point{0.0f};       // world contact point
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit surface normal, facing against the cast
};

} // namespace engine
