/*
 * Registers the serialisable fields of the collider components and ties their enabled state to the
 * physics system. Each concrete type takes the shared fields through base<Collider>() and adds its
 * own, with sizes bounded below by zero. Enabling a collider adds it to its world's PhysicsSystem
 * and disabling removes it.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine {

ENGINE_REGISTER_BASE(Collider, [](FieldTable<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
});
ENGINE_REGISTER_COMPONENT(BoxCollider, [](FieldTable<BoxCollider>& t) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size).atLeast(0);
});
ENGINE_REGISTER_COMPONENT(SphereCollider, [](FieldTable<SphereCollider>& t) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius).atLeast(0);
});
ENGINE_REGISTER_COMPONENT(CapsuleCollider, [](FieldTable<CapsuleCollider>& t) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius).atLeast(0);
    t.field("height", &CapsuleCollider::height).atLeast(0);
});
// The mesh type supplies its own fields, so changes to them belong in
// MeshCollider::registerFields.
ENGINE_REGISTER_COMPONENT(MeshCollider, [](FieldTable<MeshCollider>& t) {
    t.base<Collider>();
    MeshCollider::registerFields(t);
});

// Nothing here sets body_; PhysicsSystem has friend access to it.
RigidBody* Collider::attachedBody() const { return body_.get(); }

void Collider::onEnable() { PhysicsSystem::of(world()).addCollider(this); }

void Collider::onDisable() { PhysicsSystem::of(world()).removeCollider(this); }

} // namespace engine
