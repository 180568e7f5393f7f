/*
 * Adds a radius, half a unit by default, to the collider base.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
};

} // namespace engine
