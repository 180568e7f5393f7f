#pragma once
// Base of the collider components. The physics system turns them into colliders of its
// PhysicsWorld (on the nearest RigidBody up the parent chain, or static without one) and
// reports trigger enter/exit to the components of both objects.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/ColliderId.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // offset in the object's local frame

    // The world collider, invalid while the component is not live.
    ColliderId id() const { return id_; }
    // The body it is attached to, or null for a static collider.
    class RigidBody* attachedBody() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    ColliderId id_{};
    uint64_t userId_ = 0;
    Ref<class RigidBody> body_;
    size_t rosterIndex_ = SIZE_MAX;  // in the physics system's list
    int kind_ = -1;                  // which shape it is, once the physics system has looked
    int builtLayer_ = -1;
    bool builtTrigger_ = false;
    bool attachDirty_ = true;
    glm::vec4 builtShape_{0.0f};      // the sizes it was built with, to notice edits
    glm::vec3 builtCenter_{0.0f};
    glm::vec3 builtScale_{1.0f};      // the object's scale it was built at: shapes follow growth
    glm::vec3 placedPosition_{0.0f};  // world pose of a static collider when last placed
    glm::quat placedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
