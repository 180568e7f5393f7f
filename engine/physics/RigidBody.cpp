/*
 * Forwards a body component's motion state to the physics world while it has a live body there,
 * and falls back to the component or its transform otherwise. Enabling and disabling add and
 * remove the body through the physics system; in between, the accessors go through system() and
 * pass id_ on. Setters of kept state write the component's or transform's copy first, so the value
 * reads back even without a body.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsSystem.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigidBody, [](FieldTable<RigidBody>& t) {
    t.field("mass", &RigidBody::mass).atLeast(0.0001);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("drag", &RigidBody::drag).range(0, 1);
    t.field("angularDrag", &RigidBody::angularDrag).range(0, 1);
    t.field("freezeRotationX", &RigidBody::freezeRotationX);
    t.field("freezeRotationY", &RigidBody::freezeRotationY);
    t.field("freezeRotationZ", &RigidBody::freezeRotationZ);
    t.field("detectCollisions", &RigidBody::detectCollisions);
});

PhysicsSystem* RigidBody::system() const { return id_.valid() ? world().system<PhysicsSystem>() : nullptr; }

void RigidBody::onEnable() { PhysicsSystem::of(world()).addBody(this); }

void RigidBody::onDisable() { PhysicsSystem::of(world()).removeBody(this); }

glm::vec3 RigidBody::velocity() const {
    PhysicsSystem* s = system();
    return s ? s->physics().linearVelocity(id_) : velocity_;
}

// velocity_ is stored even for a live body, but velocity() then reads the physics world, so the
// two can differ.
void RigidBody::setVelocity(const glm::vec3& v) {
    velocity_ = v;
    if (PhysicsSystem* s = system()) s->physics().setLinearVelocity(id_, v);
}

glm::vec3 RigidBody::angularVelocity() const {
    PhysicsSystem* s = system();
    return s ? s->physics().angularVelocity(id_) : glm::vec3(0.0f);
}

// Nothing is stored here: without a live body the call is dropped and angularVelocity() reads as
// zero.
void RigidBody::setAngularVelocity(const glm::vec3& w) {
    if (PhysicsSystem* s = system()) s->physics().setAngularVelocity(id_, w);
}

glm::vec3 RigidBody::position() const {
    PhysicsSystem* s = system();
    return s ? s->physics().position(id_) : transform().position();
}

glm::quat RigidBody::rotation() const {
    PhysicsSystem* s = system();
    return s ? s->physics().rotation(id_) : transform().rotation();
}

void RigidBody::setPosition(const glm::vec3& p) {
    transform().setPosition(p);
    if (PhysicsSystem* s = system()) {
        s->physics().setPosition(id_, p);
        // Read back from the transform, not copied from p, so it equals what an unmoved transform
        // reports later. It has to follow the transform's own setPosition.
        writtenPosition_ = transform().position();
    }
}

void RigidBody::setRotation(const glm::quat& q) {
    transform().setRotation(q);
    if (PhysicsSystem* s = system()) {
        s->physics().setRotation(id_, q);
        writtenRotation_ = transform().rotation();
    }
}

void RigidBody::addForce(const glm::vec3& force) {
    if (PhysicsSystem* s = system()) s->physics().addForce(id_, force);
}

void RigidBody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    if (PhysicsSystem* s = system()) s->physics().addForceAtPosition(id_, force, worldPoint);
}

void RigidBody::addImpulse(const glm::vec3& impulse) {
    if (PhysicsSystem* s = system()) s->physics().addImpulse(id_, impulse);
}

// Changes the field and the live body together; without a body only the field is set.
void RigidBody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (PhysicsSystem* s = system()) s->physics().setKinematic(id_, kinematic);
}

void RigidBody::setDetectCollisions(bool on) {
    detectCollisions = on;
    if (PhysicsSystem* s = system()) s->physics().setCollisionEnabled(id_, on);
}

} // namespace engine
