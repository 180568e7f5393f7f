#pragma once
// A rigid body for its object: colliders on the object and on children without a nearer
// body of their own are attached to it. The physics system keeps the object's transform and
// the body in step: code that moves the transform teleports a dynamic body and moves a
// kinematic one; after each physics step the body's pose is written back.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/BodyId.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class Collider;
class PhysicsSystem;

class RigidBody : public Component {
    ENGINE_COMPONENT(RigidBody)
public:
    float mass = 1.0f;
    bool isKinematic = false;
    float drag = 0.0f;           // fraction of velocity lost per second
    float angularDrag = 0.05f;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    bool detectCollisions = true;

    BodyId id() const { return id_; }

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    // The body's pose; setting it teleports the body and its object.
    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void addForce(const glm::vec3& force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint);
    void addImpulse(const glm::vec3& impulse);
    void setKinematic(bool kinematic);
    void setDetectCollisions(bool on);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system() const;

    BodyId id_{};
    size_t rosterIndex_ = SIZE_MAX;
    std::vector<Ref<Collider>> attached_;  // every collider whose body_ is this, and maybe more
    glm::vec3 velocity_{0.0f};  // kept while not live
    glm::vec3 writtenPosition_{0.0f};
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
