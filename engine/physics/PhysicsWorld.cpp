/*
 * Implements the public physics interface on top of Bullet: bodies, colliders, layers and the
 * simulation step. Callers hold ids made of a slot and a generation, and the methods look the
 * record up first, so a stale id is ignored or answered with a default. A solid primitive on a
 * body becomes part of that body's shape, while triggers, meshes and colliders without a body get
 * a collision object of their own; much of the collider code branches on this. Pose changes are
 * queued and flushed at the start of step, which then simulates and ends with the trigger pass.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include "engine/mesh/Mesh.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/runtime/Log.h"

namespace engine {

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    // Poses changed since the last step have to reach Bullet before it looks for collisions.
    m.flushMoved(true);
    m.found.clear();  // the narrow phase adds the overlaps of round pairs
    if (std::isfinite(dt) && dt > 0) {
        // No sub-stepping: the caller runs the fixed-step loop.
        m.world->stepSimulation(dt, 0, dt);
    } else {
        m.world->performDiscreteCollisionDetection();  // nothing moves, triggers are still tested
    }
    ++m.stepIndex;
    // The simulation moves bodies without going through moveKinematic, so the ones still active
    // are queued here, as that method does for its own.
    for (auto& b : m.bodies)
        if (b.live && b.moves() && b.rigid->isActive()) m.queueMoved(b);
    m.triggerPass();
}

// The reference stays good, but the next step replaces the contents, so events have to be read or
// copied between steps.
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->events; }

void PhysicsWorld::setGravity(const glm::vec3& g) {
    if (!finite(g)) return;
    impl_->world->setGravity(toBt(g));
    // Bullet hands the new gravity only to awake bodies; sleeping ones get it here.
    for (auto& b : impl_->bodies)
        if (b.live && b.dynamic()) {
            // Woken too, since a sleeping body is not simulated: a crate at rest must rise when
            // gravity is turned upward.
            b.rigid->activate(true);
            b.rigid->setGravity(toBt(g));
        }
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world->getGravity()); }

const PhysicsLayers& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::setLayers(const PhysicsLayers& layers) {
    impl_->layers = layers;
    // Pairs already in the broadphase were let in under the old table, so a changed table has to
    // be applied to them as well.
    impl_->refilterAll();
}

void PhysicsWorld::setLayerName(int layer, std::string name) { impl_->layers.setLayerName(layer, std::move(name)); }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (impl_->layers.layersCollide(a, b) == collide) return;
    impl_->layers.setLayersCollide(a, b, collide);
    impl_->refilterAll();
}

uint32_t PhysicsWorld::layerMask(std::initializer_list<std::string_view> names) const {
    return impl_->layers.layerMask(names);
}

// ---- bodies ----------------------------------------------------------------------------------

BodyId PhysicsWorld::addBody(const BodyDesc& desc) {
    Impl& m = *impl_;
    const auto q = unitRotation(desc.rotation);
    if (!finite(desc.position) || !q) {
        Log::error("[Physics] body with a non-finite pose");
        return {};
    }
    // Written as a negated test so that NaN is refused along with zero and negative masses.
    if (desc.type == BodyType::Dynamic && !(desc.mass > 0 && std::isfinite(desc.mass))) {
        Log::error("[Physics] dynamic body needs a positive mass");
        return {};
    }
    uint32_t slot;
    if (!m.freeBodies.empty()) {
        slot = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        slot = uint32_t(m.bodies.size());
        m.bodies.emplace_back();
    }
    BodyRec& b = m.bodies[slot];
    // Read before the record is reset. Counting up makes old ids of a reused slot fail to match:
    // if slot 3 was generation 1, its next body is generation 2.
    const uint32_t generation = b.generation + 1;
    b = BodyRec{};
    b.slot = slot;
    b.generation = generation;
    b.live = true;
    // A kinematic body is a dynamic one with the kinematic flag on, so that it can be let go.
    b.type = desc.type == BodyType::Static ? BodyType::Static : BodyType::Dynamic;
    b.kinematic = desc.type == BodyType::Kinematic;
    // Only static and kinematic bodies can get here with an unusable mass. The 1.0 gives a
    // kinematic body something to weigh when it is let go.
    b.mass = desc.mass > 0 && std::isfinite(desc.mass) ? desc.mass : 1.0f;
    b.userId = desc.userId;
    b.compound = std::make_unique<btCompoundShape>(false, 0);

    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b.compound.get());
    b.rigid = std::make_unique<btRigidBody>(ci);
    btRigidBody& r = *b.rigid;
    // The tag and the slot lead from a Bullet object back to its body record.
    r.setUserIndex(kBodyObject);
    r.setUserIndex2(int(slot));
    const btTransform pose = toBt(desc.position, *q);
    r.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between the two poses;
    // unequal ones would make a new body push things in its first step.
    r.setInterpolationWorldTransform(pose);
    r.setDamping(std::clamp(desc.linearDamping, 0.0f, 1.0f), std::clamp(desc.angularDamping, 0.0f, 1.0f));
    r.setAngularFactor(toBt(glm::clamp(desc.angularFactor, 0.0f, 1.0f)));
    if (b.kinematic) {
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps Bullet from putting the body to sleep, however long it stands still.
        r.setActivationState(DISABLE_DEACTIVATION);
    }
    // Mass and flags come before adding: at that moment Bullet checks whether the body is static,
    // and gives the world's gravity only to one that is neither static nor kinematic.
    m.applyMass(b);
    m.addRigid(b);
    ++m.liveBodies;
    return b.id();
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b) return;
    // Colliders go while the body is still whole, because removeCollider rebuilds the body's shape
    // and records trigger exits. Each call takes its slot off this list, which ends the loop.
    while (!b->colliders.empty()) {
        const ColliderRec& c = m.colliders[b->colliders.back()];
        removeCollider(c.id());
    }
    m.world->removeRigidBody(b->rigid.get());
    b->rigid.reset();
    b->compound.reset();
    // The record itself stays, with its generation, so that addBody can count on from it.
    b->live = false;
    m.freeBodies.push_back(b->slot);
    --m.liveBodies;
}

bool PhysicsWorld::contains(BodyId id) const { return impl_->body(id) != nullptr; }

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    // An unknown id also reads as Static; contains tells the two apart.
    if (!b) return BodyType::Static;
    return b->kinematic ? BodyType::Kinematic : b->type;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b || b->type == BodyType::Static || b->kinematic == kinematic) return;
    btRigidBody& r = *b->rigid;
    // Bodies pinned and let go often stay in the world with their pairs. Only a body Bullet
    // has never moved must be added anew to be moved.
    const bool readd = !kinematic && !b->integrated;
    if (readd) {
        m.world->removeRigidBody(&r);
    }
    b->kinematic = kinematic;
    if (kinematic) {
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // The speed from before the pinning would otherwise still act on whatever touches the
        // body.
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        // Makes both poses equal, so the first push velocity Bullet derives is zero and not left
        // over from the last simulated motion.
        r.setInterpolationWorldTransform(r.getWorldTransform());
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION.
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
    }
    m.applyMass(*b);
    if (readd) {
        m.addRigid(*b);
    } else {
        // Comes after applyMass: Bullet stores gravity as a force computed from the inverse mass,
        // and leaves that force alone while the inverse mass is zero.
        if (!kinematic) r.setGravity(m.world->getGravity());
        b->touched = m.stepIndex;
    }
}

bool PhysicsWorld::isKinematic(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->kinematic;
}

void PhysicsWorld::setCollisionEnabled(BodyId id, bool enabled) {
    BodyRec* b = impl_->body(id);
    if (!b || b->collision == enabled) return;
    b->collision = enabled;
    impl_->refilter(*b);
    // A sleeping body would not notice that its support is gone, or that it has contacts again.
    b->rigid->activate(true);
}

bool PhysicsWorld::collisionEnabled(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->collision;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    if (!(mass > 0 && std::isfinite(mass))) {
        Log::warning("[Physics] ignored a mass that is not positive");
        return;
    }
    b->mass = mass;
    impl_->applyMass(*b);
}

float PhysicsWorld::mass(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::setLinearDamping(BodyId id, float damping) {
    BodyRec* b = impl_->body(id);
    if (!b || !std::isfinite(damping)) return;
    b->rigid->setDamping(std::clamp(damping, 0.0f, 1.0f), b->rigid->getAngularDamping());
}

void PhysicsWorld::setAngularFactor(BodyId id, const glm::vec3& factor) {
    BodyRec* b = impl_->body(id);
    if (!b || !finite(factor)) return;
    // Read before the change, to compare with the new factor. Going from (1,1,1) to (0,0,0)
    // crosses the line, going to (0,1,0) does not.
    const bool couldTurn = !b->rigid->getAngularFactor().isZero();
    b->rigid->setAngularFactor(toBt(glm::clamp(factor, 0.0f, 1.0f)));
    // Whether a lone part off the origin may stand for the compound hangs on this.
    if (couldTurn != !b->rigid->getAngularFactor().isZero() && b->childSlots.size() == 1) impl_->rebuildBodyShape(*b);
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    // When a lone shape replaces the compound, Bullet's origin sits at that shape. For a shape at
    // (0,1,0) on an unturned body at the origin, Bullet holds (0,1,0), and poseOf leads back to
    // (0,0,0).
    return b ? toGlm(Impl::poseOf(*b).getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::rotation(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigid->getWorldTransform().getRotation()) : glm::quat(1, 0, 0, 0);  // the offset never turns it
}

void PhysicsWorld::setPosition(BodyId id, const glm::vec3& p) {
    BodyRec* b = impl_->body(id);
    if (!b || !finite(p)) return;
    moveKinematic(id, p, toGlm(b->rigid->getWorldTransform().getRotation()));
    // Makes this a teleport: with both poses equal, a kinematic body gets no push velocity from
    // the jump.
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
}

void PhysicsWorld::setRotation(BodyId id, const glm::quat& q) {
    BodyRec* b = impl_->body(id);
    const auto u = unitRotation(q);
    if (!b || !u) return;
    // Taken through poseOf, not straight from Bullet, because moveKinematic adds the shape offset
    // again and would otherwise apply it twice.
    const glm::vec3 p = toGlm(Impl::poseOf(*b).getOrigin());
    moveKinematic(id, p, *u);
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
}

// Sets the pose of a body of any type, despite the name. A kinematic body moved 0.1 units before a
// step of 0.02 seconds pushes others at 5 units per second; setPosition makes the same move
// without that push.
void PhysicsWorld::moveKinematic(BodyId id, const glm::vec3& p, const glm::quat& q) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    const auto u = unitRotation(q);
    if (!b || !u || !finite(p)) return;
    btRigidBody& r = *b->rigid;
    const btTransform t = Impl::bulletPose(*b, toBt(p, *u));
    r.setWorldTransform(t);
    // A kinematic body keeps its old interpolation pose: Bullet derives the push velocity from it.
    if (!b->kinematic) r.setInterpolationWorldTransform(t);
    if (b->moves()) r.activate(true);
    b->touched = m.stepIndex;
    m.queueMoved(*b);
}

glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setLinearVelocity(BodyId id, const glm::vec3& v) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(v)) return;
    b->rigid->setLinearVelocity(toBt(v));
    // Bullet does not integrate a sleeping body, so the new velocity would have no effect without
    // waking it.
    b->rigid->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const glm::vec3& w) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(w)) return;
    // Bullet applies the angular factor to torques but not to a velocity set directly. With factor
    // (0,1,0), a request for (3,2,1) becomes (0,2,0), so locked axes stay locked.
    b->rigid->setAngularVelocity(toBt(w) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const glm::vec3& f) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(f)) return;
    // Bullet adds forces up and clears them after a simulated step, so a lasting push has to be
    // added again before each step.
    b->rigid->applyCentralForce(toBt(f));
    b->rigid->activate(true);
}

void PhysicsWorld::addForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& point) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(f) || !finite(point)) return;
    // Bullet wants the arm from the centre of mass, not a world point: point (1,2,0) with the
    // centre at (1,0,0) gives (0,2,0).
    b->rigid->applyForce(toBt(f), toBt(point) - b->rigid->getCenterOfMassPosition());
    b->rigid->activate(true);
}

void PhysicsWorld::addImpulse(BodyId id, const glm::vec3& impulse) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(impulse)) return;
    // Changes the velocity at once by impulse over mass, so 10 on a mass of 2 adds 5; the length
    // of the step plays no part.
    b->rigid->applyCentralImpulse(toBt(impulse));
    b->rigid->activate(true);
}

uint64_t PhysicsWorld::bodyUserId(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->userId : 0;
}

void PhysicsWorld::setBodyUserId(BodyId id, uint64_t userId) {
    if (BodyRec* b = impl_->body(id)) b->userId = userId;
}

// ---- colliders -------------------------------------------------------------------------------

namespace {

// Triangle data in the form Bullet reads, or an error text.
std::string checkMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices) {
    // An empty result means the mesh is usable. No indices at all also passes, and buildMesh then
    // leaves the collider without a shape.
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    // Bullet takes counts and indices as int, so larger values would not survive the conversion.
    if (vertices.size() > size_t(INT32_MAX) || indices.size() > size_t(INT32_MAX)) return "mesh too large";
    for (uint32_t i : indices)
        if (i >= vertices.size()) return "index " + std::to_string(i) + " out of range";
    for (const glm::vec3& v : vertices)
        if (!finite(v)) return "non-finite vertex";
    return {};
}

void buildMesh(ColliderRec& c, const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices) {
    // Torn down from the user to the used: the shape reads the interface, and the interface points
    // into the two arrays.
    c.btShape.reset();
    c.meshInterface.reset();
    c.meshVertices.clear();
    c.meshIndices.clear();
    if (indices.empty()) return;  // an empty mesh meets nothing
    c.meshVertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) c.meshVertices.insert(c.meshVertices.end(), {v.x, v.y, v.z});
    c.meshIndices.assign(indices.begin(), indices.end());
    // Bullet keeps these pointers and copies nothing, so the arrays must not be resized while the
    // shape exists. Twelve indices make four triangles.
    c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        int(indices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)),
        int(vertices.size()), c.meshVertices.data(), int(3 * sizeof(float)));
    c.btShape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
    // The pointer leads from a hit shape to its record, which therefore must keep its address when
    // more colliders are added.
    c.btShape->setUserPointer(&c);
}

// What is wrong with the sizes of a box, sphere or capsule, or nothing.
std::string checkPrimitive(const ColliderDesc& d) {
    switch (d.shape) {
    case ColliderShape::Box:
        if (!finite(d.halfExtents) || !(glm::min(d.halfExtents.x, glm::min(d.halfExtents.y, d.halfExtents.z)) > 0))
            return "box half extents must be positive";
        break;
    case ColliderShape::Sphere:
        // Negated comparisons again, so that NaN fails.
        if (!(d.radius > 0) || !std::isfinite(d.radius)) return "sphere radius must be positive";
        break;
    case ColliderShape::Capsule:
        if (!(d.radius > 0) || !std::isfinite(d.radius) || !(d.height >= 0) || !std::isfinite(d.height))
            return "capsule needs a positive radius and height";
        break;
    case ColliderShape::TriangleMesh: return "not a primitive";
    }
    return {};
}

std::unique_ptr<btCollisionShape> primitiveShape(const ColliderDesc& d) {
    switch (d.shape) {
    case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(toBt(d.halfExtents));
        // Bullet's default margin would eat boxes thinner than it.
        const float minHalf = glm::min(d.halfExtents.x, glm::min(d.halfExtents.y, d.halfExtents.z));
        // A half extent of 1 gets the usual 0.04, one of 0.02 gets 0.01. Bullet takes the margin
        // out of the box's inside, so the outer size stays the same.
        box->setMargin(std::min(0.04f, minHalf * 0.5f));
        return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Capsule:
        // The height here counts the round caps, Bullet's only the straight part. Radius 0.5 and
        // height 2 give 1; height 0.6 gives 0, which is a sphere.
        return std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
    case ColliderShape::TriangleMesh: break;
    }
    return nullptr;
}

} // namespace

ColliderId PhysicsWorld::addCollider(BodyId bodyId, const ColliderDesc& d) {
    Impl& m = *impl_;
    BodyRec* b = nullptr;
    // An id that is not valid means a collider without a body; a valid one whose body is gone is
    // an error.
    if (bodyId.valid() && !(b = m.body(bodyId))) {
        Log::error("[Physics] collider for a body that does not exist");
        return {};
    }
    auto fail = [](const std::string& why) {
        Log::error("[Physics] collider rejected: " + why);
        return ColliderId{};
    };
    // All checks come before a slot is taken, so a rejected collider leaves the world unchanged.
    const auto q = unitRotation(d.rotation);
    if (!q || !finite(d.position)) return fail("non-finite pose");
    if (!PhysicsLayers::validLayer(d.layer)) return fail("layer " + std::to_string(d.layer) + " out of range");
    if (d.shape == ColliderShape::TriangleMesh) {
        if (b && b->type != BodyType::Static) return fail("triangle meshes go on static bodies only");
        if (std::string why = checkMesh(d.vertices, d.indices); !why.empty()) return fail(why);
    } else if (std::string why = checkPrimitive(d); !why.empty()) {
        return fail(why);
    }

    uint32_t slot;
    if (!m.freeColliders.empty()) {
        slot = m.freeColliders.back();
        m.freeColliders.pop_back();
    } else {
        slot = uint32_t(m.colliders.size());
        m.colliders.emplace_back();
    }
    ColliderRec& c = m.colliders[slot];
    const uint32_t generation = c.generation + 1;
    c = ColliderRec{};
    c.layers = &m.layers;
    c.slot = slot;
    c.generation = generation;
    c.live = true;
    c.shape = d.shape;
    c.layer = d.layer;
    c.trigger = d.trigger;
    c.userId = d.userId;
    c.body = b ? b->slot : kNone;
    c.local = toBt(d.position, *q);

    if (d.shape == ColliderShape::TriangleMesh)
        buildMesh(c, d.vertices, d.indices);
    else
        c.btShape = primitiveShape(d);
    if (c.btShape) c.btShape->setUserPointer(&c);

    // These get their own collision object; the rest are merged into the body's shape by
    // rebuildBodyShape.
    const bool standalone = !b || c.trigger || c.shape == ColliderShape::TriangleMesh;
    if (standalone) {
        m.makeObject(c);
        m.addToWorld(c);
    }
    ++m.liveColliders;
    if (b) {
        // Standalone colliders are listed as well, since removeBody finds what it has to remove
        // through this list.
        b->colliders.push_back(slot);
        if (!standalone) m.rebuildBodyShape(*b);
    }
    return c.id();
}

bool PhysicsWorld::resizeCollider(ColliderId id, const ColliderDesc& d) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    const auto q = unitRotation(d.rotation);
    // Refuses before anything is changed, so false means the collider is as it was.
    if (!c || d.shape != c->shape || d.shape == ColliderShape::TriangleMesh || !c->btShape || !q || !finite(d.position) ||
        !checkPrimitive(d).empty())
        return false;
    BodyRec* b = m.bodyOf(*c);
    const btTransform local = toBt(d.position, *q);
    // A lone shape stands in for the body's compound only where standsAlone allows.
    if (b && !c->standalone() && b->compound == nullptr && !Impl::standsAlone(*b, local)) return false;

    std::unique_ptr<btCollisionShape> shape = primitiveShape(d);
    shape->setUserPointer(c);
    c->local = local;
    if (c->standalone()) {
        c->object->setCollisionShape(shape.get());
        c->object->setWorldTransform(m.worldPose(*c));
        if (c->inWorld) m.world->updateSingleAabb(c->object.get());
    } else if (b) {
        // A disabled part is not in the body's shape, so storing the new pose and shape is enough
        // until it is enabled.
        if (c->enabled) {
            if (b->compound) {
                // Swapped out and back in: the compound's pairs see a new revision and rebuild
                // their part tests, and no pair leaves the broadphase.
                const auto at = std::find(b->childSlots.begin(), b->childSlots.end(), c->slot);
                const int index = int(at - b->childSlots.begin());
                b->compound->removeChildShapeByIndex(index);
                // Repeats in childSlots what Bullet does to the children: the removed one changes
                // places with the last, and the new one goes to the end. Resizing slot 4 in {4, 7,
                // 9} gives {9, 7, 4} in both, so an index still names the right collider.
                std::iter_swap(at, b->childSlots.end() - 1);
                b->compound->addChildShape(local, shape.get());
                b->compound->recalculateLocalAabb();  // adding only ever grows it
            } else {
                m.setOffset(*b, local.getOrigin());
                b->rigid->setCollisionShape(shape.get());
            }
            // Inertia depends on the shape, so it is worked out again after the swap.
            m.applyMass(*b);
            if (b->rigid->isInWorld()) m.world->updateSingleAabb(b->rigid.get());
            b->rigid->activate(true);
        }
        b->touched = m.stepIndex;
    }
    c->btShape = std::move(shape);  // the old shape goes only once nothing points at it
    c->touched = m.stepIndex;
    return true;
}

void PhysicsWorld::removeCollider(ColliderId id) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    // Comes first, while the record can still be looked up for its Exit events.
    m.dropOverlaps(*c);
    m.removeFromWorld(*c);
    if (BodyRec* b = m.bodyOf(*c)) {
        b->colliders.erase(std::find(b->colliders.begin(), b->colliders.end(), c->slot));
        if (!c->standalone()) {
            c->enabled = false;
            // The body has to let go of the shape before the record is cleared below, which
            // destroys it.
            m.rebuildBodyShape(*b);
        }
    }
    // Both outlive the reset: the slot goes to the free list, and the generation is what
    // addCollider counts on from.
    const uint32_t slot = c->slot, generation = c->generation;
    *c = ColliderRec{};
    c->slot = slot;
    c->generation = generation;
    m.freeColliders.push_back(slot);
    --m.liveColliders;
}

bool PhysicsWorld::contains(ColliderId id) const { return impl_->collider(id) != nullptr; }

bool PhysicsWorld::rebuildMesh(ColliderId id, const std::vector<glm::vec3>& vertices,
                               const std::vector<uint32_t>& indices) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->shape != ColliderShape::TriangleMesh) return false;
    // Checked before anything is taken apart, so a rejected mesh leaves the old one in place.
    if (std::string why = checkMesh(vertices, indices); !why.empty()) {
        Log::error("[Physics] mesh rebuild rejected: " + why);
        return false;
    }
    // Out of the world first: Bullet's cached pair data refers to the old shape.
    m.removeFromWorld(*c);
    // buildMesh destroys the old shape, so the object must not keep pointing at it.
    c->object->setCollisionShape(nullptr);
    buildMesh(*c, vertices, indices);
    c->object->setCollisionShape(c->btShape.get());
    m.addToWorld(*c);
    if (c->inWorld) {
        btVector3 min, max;
        c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), min, max);
        // Bodies asleep within the new bounds have to react to the changed surface.
        m.wakeAround(min, max);
    }
    return true;
}

bool PhysicsWorld::rebuildMesh(ColliderId id, const Mesh& mesh) {
    return rebuildMesh(id, mesh.vertices, mesh.allIndices());
}

BodyId PhysicsWorld::colliderBody(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    if (!c || c->body == kNone) return {};
    return impl_->bodies[c->body].id();
}

ColliderShape PhysicsWorld::colliderShape(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    // An unknown id reads as Box, so check with contains where that matters.
    return c ? c->shape : ColliderShape::Box;
}

int PhysicsWorld::colliderLayer(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? c->layer : -1;
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->layer == layer) return;
    if (!PhysicsLayers::validLayer(layer)) {
        Log::warning("[Physics] layer out of range: " + std::to_string(layer));
        return;
    }
    c->layer = layer;
    if (c->standalone()) {
        m.refilter(*c);
    } else if (BodyRec* b = m.bodyOf(*c)) {
        // A part has no object of its own, so its new layer takes effect through the body that
        // carries it.
        m.updateBits(*b);
        m.refilter(*b);
    }
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->trigger;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->trigger == trigger) return;
    c->trigger = trigger;
    // On a body, a solid primitive is a part of the body's shape and a trigger an object of its
    // own: move it from one to the other.
    if (c->body != kNone && c->shape != ColliderShape::TriangleMesh) {
        if (trigger) {
            m.makeObject(*c);
            m.addToWorld(*c);
        } else {
            m.removeFromWorld(*c);
            c->object.reset();
        }
        // Needed both ways: the body's shape loses the part when it becomes a trigger and gains it
        // when it turns solid.
        m.rebuildBodyShape(m.bodies[c->body]);
        return;
    }
    // Colliders without a body and meshes have their own object either way, so only the flag
    // changes. With it on, Bullet still finds contacts but applies no forces.
    int flags = c->object->getCollisionFlags();
    flags = trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c->object->setCollisionFlags(flags);
    m.refilter(*c);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c && c->enabled;
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->enabled == enabled) return;
    // An overlap of a collider switched off here ends with an Exit in the next step, because meets
    // no longer accepts it.
    c->enabled = enabled;
    if (c->standalone()) {
        if (enabled) m.addToWorld(*c);
        else m.removeFromWorld(*c);
    } else if (BodyRec* b = m.bodyOf(*c)) {
        m.rebuildBodyShape(*b);
    }
}

void PhysicsWorld::setColliderPose(ColliderId id, const glm::vec3& p, const glm::quat& q) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    const auto u = unitRotation(q);
    if (!c || !u || !finite(p)) return;
    c->local = toBt(p, *u);
    c->touched = m.stepIndex;
    if (c->standalone()) {
        c->object->setWorldTransform(m.worldPose(*c));
        // Bullet's broadphase works from the stored bounds, which do not follow a pose set from
        // outside by themselves.
        if (c->inWorld) m.world->updateSingleAabb(c->object.get());
    } else if (BodyRec* b = m.bodyOf(*c)) {
        m.rebuildBodyShape(*b);
    }
}

uint64_t PhysicsWorld::colliderUserId(ColliderId id) const {
    const ColliderRec* c = impl_->collider(id);
    return c ? c->userId : 0;
}

void PhysicsWorld::setColliderUserId(ColliderId id, uint64_t userId) {
    if (ColliderRec* c = impl_->collider(id)) c->userId = userId;
}
// Counted apart from the record list, which keeps freed slots: after three adds and one removal it
// still holds three, while the count is two.
size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

} // namespace engine
