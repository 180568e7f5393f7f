#pragma once
// A rigid-body world (Bullet underneath, never visible here): bodies, colliders on 32 layers,
// trigger enter/exit events per step, and casts.
//
// Handles are generation-checked: a call with a removed body's or collider's id does nothing
// and getters return neutral values. Trigger events follow real overlap (a narrow-phase
// test every step), not bounding boxes, and are keyed by collider id, so a triangle mesh
// rebuilt in place under a collider that stays inside it reports nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/BodyDesc.h"
#include "engine/physics/BodyId.h"
#include "engine/physics/ColliderDesc.h"
#include "engine/physics/ColliderId.h"
#include "engine/physics/PhysicsHit.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/QueryFilter.h"
#include "engine/physics/TriggerEvent.h"

namespace engine {

class Mesh;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step (the frame loop calls it at 0.02 s), then the trigger pass. A step of
    // zero, negative or non-finite length moves nothing but still runs the trigger pass.
    void step(float dt);
    // Enter/exit changes found by the last step, exits first, each group in id order. Exits of
    // colliders removed since the step before are reported here too.
    const std::vector<TriggerEvent>& triggerEvents() const;

    void setGravity(const glm::vec3& g);
    glm::vec3 gravity() const;

    // Layers: names and the collision matrix. Changing the matrix re-filters existing pairs.
    const PhysicsLayers& layers() const;
    void setLayers(const PhysicsLayers& layers);
    void setLayerName(int layer, std::string name);
    void setLayersCollide(int a, int b, bool collide);
    uint32_t layerMask(std::initializer_list<std::string_view> names) const;

    // Bodies.
    BodyId addBody(const BodyDesc& desc);
    void removeBody(BodyId body);  // also removes its colliders
    bool contains(BodyId body) const;

    BodyType bodyType(BodyId body) const;
    void setKinematic(BodyId body, bool kinematic);  // static bodies stay static
    bool isKinematic(BodyId body) const;
    void setCollisionEnabled(BodyId body, bool enabled);  // off: no contacts, triggers or hits
    bool collisionEnabled(BodyId body) const;
    void setMass(BodyId body, float mass);
    float mass(BodyId body) const;
    void setLinearDamping(BodyId body, float damping);
    void setAngularFactor(BodyId body, const glm::vec3& factor);

    glm::vec3 position(BodyId body) const;
    glm::quat rotation(BodyId body) const;
    // Teleport: the body is placed there with no sweep in between and no push on others.
    void setPosition(BodyId body, const glm::vec3& position);
    void setRotation(BodyId body, const glm::quat& rotation);
    // Kinematic move: the body arrives there at the next step, pushing dynamic bodies.
    void moveKinematic(BodyId body, const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 linearVelocity(BodyId body) const;
    void setLinearVelocity(BodyId body, const glm::vec3& v);
    glm::vec3 angularVelocity(BodyId body) const;
    void setAngularVelocity(BodyId body, const glm::vec3& w);
    // Forces act during the next step only; impulses change velocity at once.
    void addForce(BodyId body, const glm::vec3& force);
    void addForceAtPosition(BodyId body, const glm::vec3& force, const glm::vec3& worldPoint);
    void addImpulse(BodyId body, const glm::vec3& impulse);

    uint64_t bodyUserId(BodyId body) const;
    void setBodyUserId(BodyId body, uint64_t userId);

    // Colliders. `body` may be invalid: the collider is then static, placed at desc.position.
    // Triangle meshes go only on no body or a static body. Returns an invalid id (and logs why)
    // for bad input: unknown body, bad layer, non-positive sizes, indices out of range, NaNs.
    ColliderId addCollider(BodyId body, const ColliderDesc& desc);
    void removeCollider(ColliderId collider);
    bool contains(ColliderId collider) const;

    // Replaces a triangle mesh's triangles, keeping its id, layer, trigger flag and overlaps.
    // An empty mesh keeps the collider but makes it meet nothing. False (and no change) on
    // bad data or when `collider` is not a triangle mesh.
    bool rebuildMesh(ColliderId collider, const std::vector<glm::vec3>& vertices,
                     const std::vector<uint32_t>& indices);
    bool rebuildMesh(ColliderId collider, const Mesh& mesh);

    // New sizes and offset for a box, sphere or capsule, in place: it keeps its id and its
    // pairs, and overlaps simply follow the new size. False (and nothing changed) for other
    // shapes, a different kind of shape or bad sizes.
    bool resizeCollider(ColliderId collider, const ColliderDesc& desc);

    BodyId colliderBody(ColliderId collider) const;
    ColliderShape colliderShape(ColliderId collider) const;
    int colliderLayer(ColliderId collider) const;
    void setColliderLayer(ColliderId collider, int layer);
    bool isTrigger(ColliderId collider) const;
    void setTrigger(ColliderId collider, bool trigger);
    bool colliderEnabled(ColliderId collider) const;
    void setColliderEnabled(ColliderId collider, bool enabled);
    // Offset from the body, or the world pose of a collider without a body.
    void setColliderPose(ColliderId collider, const glm::vec3& position, const glm::quat& rotation);
    uint64_t colliderUserId(ColliderId collider) const;
    void setColliderUserId(ColliderId collider, uint64_t userId);

    // Casts give the nearest hit within maxDistance. No cast reports a collider it starts inside
    // of (or, for shape casts, touching); pass the caster's own body as filter.ignoreBody to
    // skip it outright, which is also cheaper.
    std::optional<PhysicsHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, const QueryFilter& filter = {}) const;
    // Rays from one point, all maxDistance long: out[i] is what raycast along directions[i]
    // gives. Cheaper than one raycast per ray when they share the neighbourhood they search.
    std::vector<std::optional<PhysicsHit>> raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                                                      float maxDistance, const QueryFilter& filter = {}) const;
    std::optional<PhysicsHit> sphereCast(const glm::vec3& origin, float radius,
                                         const glm::vec3& direction, float maxDistance,
                                         const QueryFilter& filter = {}) const;
    // Half extents may be zero on an axis (a flat square).
    std::optional<PhysicsHit> boxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& rotation, const glm::vec3& direction,
                                      float maxDistance, const QueryFilter& filter = {}) const;
    // A flat rectangle (half sizes along its own x and z, turned about the vertical as
    // `rotation` turns its x axis) dropped straight down from `center`: what boxCast of that
    // square downwards finds, but triangle meshes and spheres are met in closed form rather
    // than through Bullet's convex cast, so a check of the ground under a walker costs little.
    std::optional<PhysicsHit> dropCast(const glm::vec3& center, const glm::vec2& halfExtents, const glm::quat& rotation,
                                       float maxDistance, const QueryFilter& filter = {}) const;
    // Every collider touching or inside the sphere, in id order.
    std::vector<ColliderId> overlapSphere(const glm::vec3& center, float radius,
                                          const QueryFilter& filter = {}) const;

    size_t bodyCount() const;
    size_t colliderCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
