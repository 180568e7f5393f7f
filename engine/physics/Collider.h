#pragma once
// Base of the collider components. The physics system turns them into colliders of its
// PhysicsWorld (on the nearest RigidBody up the parent chain, or static without one) and
// reports trigger enter/exit to the components of both objects.
#include <glm/vec3.hpp>

#include "engine/physics/ColliderId.h"
#include "engine/runtime/Component.h"

namespace engine {

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset in the object's local frame

    // The world collider, invalid while the component is not live.
    ColliderId id() const { return id_; }

protected:
    friend class PhysicsSystem;
    ColliderId id_{};
};

} // namespace engine
