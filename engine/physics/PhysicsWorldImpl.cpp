/*
 * Keeps the records of bodies and colliders and their Bullet objects in agreement: which objects
 * are in the world, with what shape, pose, mass and layers. Solid primitives on a body are merged
 * into its rigid body by rebuildBodyShape, while triggers, meshes and bodiless colliders get an
 * object of their own from makeObject and enter through addToWorld. Each Bullet object carries its
 * record's kind and slot as user indices, from which info gathers what mayTouch needs to judge a
 * pair. Moves are queued and applied together by flushMoved, which has to run before a step or
 * query relies on boxes and attached objects.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace engine {

PhysicsWorld::Impl::Impl() {
    // Pools for many pairs spare a heap allocation for every pair that forms.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 8192;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
    // Bullet takes algorithms from one pool of equal elements, so an element must hold the larger
    // of the two capsule algorithms.
    pools.m_customCollisionAlgorithmMaxElementSize =
        int(std::max(sizeof(CapsuleTriangleAlgorithm), sizeof(CapsuleBoxAlgorithm)));
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<Dispatcher>(config.get());
    dispatcher->impl = this;
    dispatcher->setNearCallback(&Impl::nearCallback);
    // The fallback comes from the configuration, whose functions stay as they were: registering
    // changes only the dispatcher's table.
    capsuleTriangle.fallback = config->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
    dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &capsuleTriangle);
    capsuleBox.fallback = config->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
    boxCapsule.fallback = config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
    broadphase = std::make_unique<GridBroadphase>(nullptr);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    pairFilter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Static objects are re-boxed by hand when they move; Bullet need not redo them every step.
    world->setForceUpdateAllAabbs(false);
    // Parts of one body's shape are filtered by their own layers.
    gCompoundChildShapePairCallback = &childPairAllowed;
    // Both callbacks are globals of the process, shared by all worlds, so the function is static
    // and finds the layers through the shapes' records.
    gCompoundCompoundChildShapePairCallback = &childPairAllowed;
}

// Bullet keeps raw pointers to the objects, so they leave the world while their records still own
// them. The world goes next, ahead of the solver, broadphase and dispatcher it points to.
PhysicsWorld::Impl::~Impl() {
    for (auto& c : colliders)
        if (c.inWorld) world->removeCollisionObject(c.object.get());
    for (auto& b : bodies)
        if (b.live) world->removeRigidBody(b.rigid.get());
    world.reset();
}

// A shape with no record behind it passes, as does a pair from two different worlds, since neither
// has one matrix to ask.
bool PhysicsWorld::Impl::childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const ColliderRec*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderRec*>(b->getUserPointer());
    if (!ca || !cb || ca->layers != cb->layers) return true;
    return ca->layers->layersCollide(ca->layer, cb->layer);
}

// The slot may hold a newer body than the id was made for: an id of slot 3, generation 1 gives
// null once slot 3 is at generation 2.
BodyRec* PhysicsWorld::Impl::body(BodyId id) {
    if (!id.valid() || id.index >= bodies.size()) return nullptr;
    BodyRec& b = bodies[id.index];
    return b.live && b.generation == id.generation ? &b : nullptr;
}

ColliderRec* PhysicsWorld::Impl::collider(ColliderId id) {
    if (!id.valid() || id.index >= colliders.size()) return nullptr;
    ColliderRec& c = colliders[id.index];
    return c.live && c.generation == id.generation ? &c : nullptr;
}

bool PhysicsWorld::Impl::bodyCollides(const ColliderRec& c) {
    const BodyRec* b = bodyOf(c);
    return !b || b->collision;
}

// Tries the surest source first: the object's own record, then the shape's user pointer, then the
// part index. A lone part may be the body's shape with no compound, so its index is ignored;
// otherwise parts are numbered as in childSlots. Null means no collider could be told.
ColliderRec* PhysicsWorld::Impl::colliderOfHit(const btCollisionObject* obj, const btCollisionShape* shape, int part) {
    if (obj->getUserIndex() == kColliderObject) return &colliders[obj->getUserIndex2()];
    if (shape)
        if (auto* c = static_cast<ColliderRec*>(shape->getUserPointer()); c && c->layers == &layers)
            return c;
    const BodyRec& b = bodies[obj->getUserIndex2()];
    if (b.childSlots.empty()) return nullptr;
    if (b.childSlots.size() == 1) return &colliders[b.childSlots[0]];
    if (part < 0 || size_t(part) >= b.childSlots.size()) return nullptr;
    return &colliders[b.childSlots[part]];
}

// With the body's collision off both bit sets stay zero, which makes mayTouch refuse every pair
// with the object.
PhysicsWorld::Impl::ObjectInfo PhysicsWorld::Impl::info(const btCollisionObject* obj) {
    ObjectInfo i;
    if (obj->getUserIndex() == kBodyObject) {
        const BodyRec& b = bodies[obj->getUserIndex2()];
        i.body = b.slot;
        i.moves = b.moves();
        if (b.collision) {
            i.layerBits = b.layerBits;
            i.collideBits = b.collideBits;
        }
    } else {
        const ColliderRec& c = colliders[obj->getUserIndex2()];
        i.body = c.body;
        i.trigger = c.trigger;
        if (bodyCollides(c)) {
            i.layerBits = 1u << c.layer;
            i.collideBits = layers.collisionMask(c.layer);
        }
    }
    return i;
}

// A body's bits join all its parts, so this is a coarse test. Parts on layers 2 and 5 give bits 4
// + 32 = 36; against an object meeting only layer 5 (32) the pair forms, and childPairAllowed then
// drops the part on layer 2.
bool PhysicsWorld::Impl::mayTouch(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectInfo ia = info(a), ib = info(b);
    if (ia.body != kNone && ia.body == ib.body) return false;
    if ((ia.layerBits & ib.collideBits) == 0) return false;
    return ia.trigger || ib.trigger || ia.moves || ib.moves;
}

bool PhysicsWorld::Impl::isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

bool PhysicsWorld::Impl::awake(const btCollisionObject* o) const {
    const BodyRec* b = nullptr;
    if (o->getUserIndex() == kBodyObject) {
        b = &bodies[o->getUserIndex2()];
    } else {
        const ColliderRec& c = colliders[o->getUserIndex2()];
        if (c.touched == stepIndex) return true;
        if (c.body != kNone) b = &bodies[c.body];
    }
    // Bullet keeps a kinematic body active for good, yet it moves only when placed: towers
    // and castles would test their triggers against the land every step.
    if (b && b->kinematic) return b->touched == stepIndex;
    // Collider objects are created asleep, so for an attached one the answer normally comes from
    // its body below.
    if (o->isActive()) return true;
    if (!b) return false;
    return b->rigid->isActive() || b->touched == stepIndex;
}

// Does nothing for a collider that is disabled, part of a body's shape or an empty mesh, so
// callers need not check. Layer and trigger flag are copied into the broadphase entry here; a
// later change to them needs refilter.
void PhysicsWorld::Impl::addToWorld(ColliderRec& c) {
    if (c.inWorld || !c.standalone() || !c.btShape || !c.enabled) return;
    const ObjectInfo i = info(c.object.get());
    world->addCollisionObject(c.object.get(), proxyGroup(i), proxyMask(i));
    c.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(ColliderRec& c) {
    if (!c.inWorld) return;
    world->removeCollisionObject(c.object.get());
    c.inWorld = false;
}

// The memory belongs to the dispatcher's pool, so the destructor is run by hand and the block
// handed back, never deleted.
void PhysicsWorld::Impl::freeAlgorithm(btCollisionAlgorithm* a) {
    if (!a) return;
    a->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(a);
}

void PhysicsWorld::Impl::refilter(ColliderRec& c) {
    removeFromWorld(c);
    addToWorld(c);
}

// Attached objects have broadphase entries of their own and must be re-added too. The body's
// stored bits are used as they are, so updateBits comes first when layers changed.
void PhysicsWorld::Impl::refilter(BodyRec& b) {
    world->removeRigidBody(b.rigid.get());
    addRigid(b);
    for (uint32_t s : b.colliders) refilter(colliders[s]);
}

void PhysicsWorld::Impl::addRigid(BodyRec& b) {
    const ObjectInfo i = info(b.rigid.get());
    world->addRigidBody(b.rigid.get(), proxyGroup(i), proxyMask(i));
    // Bullet integrates only bodies that were not static when added (kinematic ones have
    // no mass, which makes them static to it).
    b.integrated = !b.rigid->isStaticObject();
    // Marks the body as changed, so its trigger pairs are tested at the next narrow phase even if
    // it sleeps.
    b.touched = stepIndex;
}

void PhysicsWorld::Impl::refilterAll() {
    for (auto& b : bodies)
        if (b.live) {
            updateBits(b);
            refilter(b);
        }
    // Colliders on a body were already re-added with it above.
    for (auto& c : colliders)
        if (c.live && c.body == kNone) refilter(c);
}

void PhysicsWorld::Impl::updateBits(BodyRec& b) {
    b.layerBits = b.collideBits = 0;
    for (uint32_t s : b.childSlots) {
        b.layerBits |= 1u << colliders[s].layer;
        b.collideBits |= layers.collisionMask(colliders[s].layer);
    }
}

void PhysicsWorld::Impl::makeObject(ColliderRec& c) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(kColliderObject);
    c.object->setUserIndex2(int(c.slot));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // The shape is null for an empty mesh; addToWorld keeps such an object out of the world.
    c.object->setCollisionShape(c.btShape.get());
    c.object->setWorldTransform(worldPose(c));
    // Like Bullet's own static bodies: resting, so sleeping bodies on them stay asleep.
    c.object->setActivationState(ISLAND_SLEEPING);
}

btTransform PhysicsWorld::Impl::worldPose(const ColliderRec& c) {
    const BodyRec* b = bodyOf(c);
    return b ? poseOf(*b) * c.local : c.local;
}

// Undoes bulletPose: with offset (0, 1, 0), no rotation and Bullet's origin at (2, 4, 0), the body
// is at (2, 3, 0).
btTransform PhysicsWorld::Impl::poseOf(const BodyRec& b) {
    const btTransform& t = b.rigid->getWorldTransform();
    return b.offset.isZero() ? t : btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * b.offset);
}

btTransform PhysicsWorld::Impl::bulletPose(const BodyRec& b, const btTransform& pose) {
    return b.offset.isZero() ? pose : btTransform(pose.getBasis(), pose(b.offset));
}

// The offset holds a shift but no turn, so a part rotated at all needs a compound. The answer
// depends on the angular factor at the time of the call.
bool PhysicsWorld::Impl::standsAlone(const BodyRec& b, const btTransform& local) {
    return local.getBasis() == btMatrix3x3::getIdentity() &&
           (local.getOrigin().isZero() || b.rigid->getAngularFactor().isZero());
}

void PhysicsWorld::Impl::setOffset(BodyRec& b, const btVector3& offset) {
    const btVector3 d = offset - b.offset;
    if (d.isZero()) return;
    btRigidBody& r = *b.rigid;
    btTransform t = r.getWorldTransform();
    t.setOrigin(t.getOrigin() + t.getBasis() * d);
    r.setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the change between this pose and the current
    // one; left behind, the shift would count as motion.
    btTransform i = r.getInterpolationWorldTransform();
    i.setOrigin(i.getOrigin() + i.getBasis() * d);
    r.setInterpolationWorldTransform(i);
    b.offset = offset;
}

void PhysicsWorld::Impl::syncAttached(BodyRec& b) {
    const btTransform pose = poseOf(b);
    for (uint32_t s : b.colliders) {
        ColliderRec& c = colliders[s];
        if (!c.standalone()) continue;
        c.object->setWorldTransform(pose * c.local);
        // An object outside the world has no broadphase entry to update.
        if (c.inWorld) world->updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::queueMoved(BodyRec& b) {
    if (b.queued) return;
    b.queued = true;
    moved.push_back(b.slot);
}

void PhysicsWorld::Impl::flushMoved(bool forStep) {
    for (uint32_t slot : moved) {
        BodyRec& b = bodies[slot];
        // Cleared before the live test, so the slot of a removed body is not left marked as
        // queued.
        b.queued = false;
        if (!b.live) continue;
        // Bullet skips sleeping bodies when it re-boxes, so those are done here even for a step.
        // For a query all are.
        if (!forStep || !b.rigid->isActive()) world->updateSingleAabb(b.rigid.get());
        syncAttached(b);
    }
    moved.clear();
}

void PhysicsWorld::Impl::applyMass(BodyRec& b) {
    btRigidBody& r = *b.rigid;
    if (b.dynamic()) {
        btVector3 inertia(0, 0, 0);
        if (b.childSlots.empty())
            inertia = btVector3(0.1f, 0.1f, 0.1f) * b.mass;  // a body of triggers only still turns
        else
            r.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        r.setMassProps(b.mass, inertia);
    } else {
        r.setMassProps(0, btVector3(0, 0, 0));
    }
    // setMassProps sets only the local inertia; this brings the world-space tensor up to date.
    r.updateInertiaTensor();
}

void PhysicsWorld::Impl::rebuildBodyShape(BodyRec& b) {
    // Taken out first, so that pairs and cached algorithms made for the old shape go with it.
    world->removeRigidBody(b.rigid.get());
    b.childSlots.clear();
    for (uint32_t s : b.colliders) {
        const ColliderRec& c = colliders[s];
        if (!c.standalone() && c.enabled) b.childSlots.push_back(s);
    }
    if (b.childSlots.size() == 1 && standsAlone(b, colliders[b.childSlots[0]].local)) {
        const ColliderRec& lone = colliders[b.childSlots[0]];
        setOffset(b, lone.local.getOrigin());
        b.rigid->setCollisionShape(lone.btShape.get());
        // Freed only after the rigid body has been given the other shape.
        b.compound.reset();
    } else {
        setOffset(b, btVector3(0, 0, 0));
        // The first argument asks for a bounding tree over the parts: 9 parts get one, 8 do not.
        // With no parts the compound is simply empty.
        b.compound = std::make_unique<btCompoundShape>(b.childSlots.size() > 8, int(b.childSlots.size()));
        for (uint32_t s : b.childSlots)
            b.compound->addChildShape(colliders[s].local, colliders[s].btShape.get());
        b.rigid->setCollisionShape(b.compound.get());
    }
    // The order matters: inertia needs the new shape, and addRigid reads the new bits and decides
    // from the new mass whether Bullet integrates the body.
    updateBits(b);
    applyMass(b);
    addRigid(b);
    b.rigid->activate(true);
}

void PhysicsWorld::Impl::wakeAround(const btVector3& min, const btVector3& max) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
            // Collider objects are not rigid bodies, so upcast gives null and they are passed
            // over.
            if (auto* r = btRigidBody::upcast(obj); r && !r->isStaticOrKinematicObject()) r->activate(true);
            return true;
        }
    } waker;
    broadphase->aabbTest(min, max, waker);
}

} // namespace engine
