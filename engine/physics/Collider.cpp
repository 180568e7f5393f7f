#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine {

RigidBody* Collider::attachedBody() const { return body_.get(); }

void Collider::onEnable() { PhysicsSystem::of(world()).addCollider(this); }

void Collider::onDisable() { PhysicsSystem::of(world()).removeCollider(this); }

} // namespace engine
