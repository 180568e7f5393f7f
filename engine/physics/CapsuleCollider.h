#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// Upright along the object's local Y.
class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;  // caps included
};

} // namespace engine
