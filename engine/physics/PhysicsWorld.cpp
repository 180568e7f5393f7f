#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/physics/BroadphaseGrid.h"
#include "engine/physics/CapsuleContacts.h"
#include "engine/physics/PairCache.h"
#include "engine/physics/RecordStore.h"
#include "engine/physics/SegmentClosest.h"
#include "engine/render/Mesh.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Touching counts as overlapping: a volume resting exactly on a surface is on it.
constexpr btScalar kTouchSlop = 1e-3f;
// Longer casts lose float precision in Bullet's ray and sweep tests.
constexpr float kMaxCastDistance = 1e5f;
// Sweep hits at this fraction or less are overlaps at the start of the sweep.
constexpr btScalar kStartOverlap = 1e-6f;

// btCollisionObject user index: which kind of record owns the object; user index 2: its slot.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const glm::quat& q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

// A usable unit quaternion, or nothing for a zero or broken one.
std::optional<glm::quat> unitRotation(const glm::quat& q) {
    if (!finite(q)) return std::nullopt;
    const float len = glm::length(q);
    if (len < 1e-6f) return std::nullopt;
    return q / len;
}


} // namespace

struct ColliderRec {
    const PhysicsLayers* layers = nullptr;  // of the owning world; also tells worlds apart
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool live = false;

    ColliderShape shape = ColliderShape::Box;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    uint64_t userId = 0;
    uint32_t body = kNone;
    btTransform local = btTransform::getIdentity();  // offset from the body, or world pose

    std::unique_ptr<btCollisionShape> btShape;       // null for an empty triangle mesh
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<float> meshVertices;                  // what meshInterface points into
    std::vector<int> meshIndices;

    // Triggers, triangle meshes and colliders without a body are objects of their own; solid
    // primitives on a body are part of the body's shape.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    uint32_t touched = 0;  // the step before which it was placed or changed (see Impl::stepIndex)

    bool standalone() const { return object != nullptr; }
    ColliderId id() const { return {slot, generation}; }
};

struct BodyRec {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool live = false;

    BodyType type = BodyType::Dynamic;  // Static or Dynamic; kinematic is a flag on a dynamic body
    bool kinematic = false;
    float mass = 1.0f;
    bool collision = true;
    uint64_t userId = 0;

    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> colliders;   // every collider attached, in order of attachment
    std::vector<uint32_t> childSlots;  // collider of each part of the body's shape
    uint32_t layerBits = 0;            // layers of its enabled solid colliders
    uint32_t collideBits = 0;          // layers those meet
    uint32_t touched = 0;              // like ColliderRec::touched
    bool queued = false;               // in Impl::moved: attached objects wait to follow it
    bool integrated = false;           // added to the world while not static: Bullet moves it
    // Where a lone part's centre sits on a body that cannot turn. Bullet then holds that part
    // as the body's own shape, with no compound round it, and Bullet's pose of the body is
    // the part's: shifted by this from the body's pose.
    btVector3 offset{0, 0, 0};

    bool moves() const { return type != BodyType::Static; }
    bool dynamic() const { return type == BodyType::Dynamic && !kinematic; }
    BodyId id() const { return {slot, generation}; }
};

struct PhysicsWorld::Impl {
    // Records stay put as more are added: Bullet shapes keep pointers to them.
    RecordStore<ColliderRec> colliders;
    RecordStore<BodyRec> bodies;
    std::vector<uint32_t> freeColliders;
    std::vector<uint32_t> freeBodies;
    size_t liveColliders = 0;
    size_t liveBodies = 0;

    PhysicsLayers layers;

    struct Overlap {
        ColliderId trigger;
        ColliderId other;
        bool operator==(const Overlap&) const = default;
        bool operator<(const Overlap& o) const {
            if (trigger.index != o.trigger.index) return trigger.index < o.trigger.index;
            if (trigger.generation != o.trigger.generation) return trigger.generation < o.trigger.generation;
            if (other.index != o.other.index) return other.index < o.other.index;
            return other.generation < o.other.generation;
        }
    };
    std::vector<Overlap> overlaps;        // sorted; as of the last trigger pass
    std::vector<TriggerEvent> pending;    // exits of colliders removed since then
    std::vector<TriggerEvent> events;
    // Scratch of the trigger pass and the near callback, kept to spare allocations per step.
    std::vector<Overlap> found, changed;
    btManifoldArray pairManifolds;

    // Counts steps; a record whose `touched` equals it was placed or changed since the last
    // narrow phase, so pairs with it are tested even though nothing in them is awake.
    uint32_t stepIndex = 1;
    // Moving bodies whose attached objects (triggers, meshes) are yet to follow their pose.
    std::vector<uint32_t> moved;

    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->mayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    } pairFilter;

    // Trigger pairs go through Bullet's narrow phase like contact pairs; the near callback
    // needs to know the world they belong to.
    struct Dispatcher : btCollisionDispatcher {
        Impl* impl = nullptr;
        explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {}
    };

    CapsuleContactAlgorithm::CreateFunc<CapsuleTriangleAlgorithm> capsuleTriangle;
    CapsuleContactAlgorithm::CreateFunc<CapsuleBoxAlgorithm> capsuleBox, boxCapsule;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    PairCache pairCache;  // declared first: it outlives the broadphase and world that use it
    std::unique_ptr<GridBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    Impl() {
        // Pools for many pairs spare a heap allocation for every pair that forms.
        btDefaultCollisionConstructionInfo pools;
        pools.m_defaultMaxPersistentManifoldPoolSize = 8192;
        pools.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
        pools.m_customCollisionAlgorithmMaxElementSize =
            int(std::max(sizeof(CapsuleTriangleAlgorithm), sizeof(CapsuleBoxAlgorithm)));
        config = std::make_unique<btDefaultCollisionConfiguration>(pools);
        dispatcher = std::make_unique<Dispatcher>(config.get());
        dispatcher->impl = this;
        dispatcher->setNearCallback(&Impl::nearCallback);
        capsuleTriangle.fallback = config->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
        dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &capsuleTriangle);
        capsuleBox.fallback = config->getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
        dispatcher->registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
        boxCapsule.fallback = config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
        dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
        broadphase = std::make_unique<GridBroadphase>(&pairCache);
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
        gCompoundCompoundChildShapePairCallback = &childPairAllowed;
    }

    ~Impl() {
        for (auto& c : colliders)
            if (c.inWorld) world->removeCollisionObject(c.object.get());
        for (auto& b : bodies)
            if (b.live) world->removeRigidBody(b.rigid.get());
        world.reset();
    }

    static bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
        auto* ca = static_cast<const ColliderRec*>(a->getUserPointer());
        auto* cb = static_cast<const ColliderRec*>(b->getUserPointer());
        if (!ca || !cb || ca->layers != cb->layers) return true;
        return ca->layers->layersCollide(ca->layer, cb->layer);
    }

    // ---- lookups ---------------------------------------------------------------------------

    BodyRec* body(BodyId id) {
        if (!id.valid() || id.index >= bodies.size()) return nullptr;
        BodyRec& b = bodies[id.index];
        return b.live && b.generation == id.generation ? &b : nullptr;
    }
    ColliderRec* collider(ColliderId id) {
        if (!id.valid() || id.index >= colliders.size()) return nullptr;
        ColliderRec& c = colliders[id.index];
        return c.live && c.generation == id.generation ? &c : nullptr;
    }
    BodyRec* bodyOf(const ColliderRec& c) { return c.body == kNone ? nullptr : &bodies[c.body]; }
    bool bodyCollides(const ColliderRec& c) {
        const BodyRec* b = bodyOf(c);
        return !b || b->collision;
    }

    // The collider behind a hit on `obj`; `part` is the index of the part of a body's shape.
    ColliderRec* colliderOfHit(const btCollisionObject* obj, const btCollisionShape* shape, int part) {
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

    struct ObjectInfo {
        uint32_t body = kNone;
        bool moves = false;  // a body that is not static; kinematic ones may turn dynamic in place
        bool trigger = false;
        uint32_t layerBits = 0;
        uint32_t collideBits = 0;
    };
    ObjectInfo info(const btCollisionObject* obj) {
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

    // Pairs on layers that meet, never within one body. A trigger pairs with static colliders
    // too; a contact pair needs a side that moves. Kinematic bodies count as moving, since they
    // turn dynamic in place: the near callback skips their contacts while they are kinematic.
    bool mayTouch(const btCollisionObject* a, const btCollisionObject* b) {
        const ObjectInfo ia = info(a), ib = info(b);
        if (ia.body != kNone && ia.body == ib.body) return false;
        if ((ia.layerBits & ib.collideBits) == 0) return false;
        return ia.trigger || ib.trigger || ia.moves || ib.moves;
    }

    // ---- narrow phase ----------------------------------------------------------------------

    static bool isTriggerObject(const btCollisionObject* o) {
        return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    }

    // Whether `o` may have moved or changed since the last narrow phase: its body is awake, or
    // it (or its body) was placed, rebuilt or switched since.
    bool awake(const btCollisionObject* o) const {
        if (o->isActive()) return true;
        const BodyRec* b;
        if (o->getUserIndex() == kBodyObject) {
            b = &bodies[o->getUserIndex2()];
        } else {
            const ColliderRec& c = colliders[o->getUserIndex2()];
            if (c.touched == stepIndex) return true;
            if (c.body == kNone) return false;
            b = &bodies[c.body];
            if (b->rigid->isActive()) return true;
        }
        return b->touched == stepIndex;
    }

    // Spheres and capsules: a segment and a radius. Testing trigger pairs of these here, with
    // no collision algorithm or manifold per pair, is far cheaper than Bullet's general path.
    struct Round {
        const ColliderRec* collider;
        btVector3 a, b;
        btScalar radius;
    };
    static constexpr int kMaxRounds = 4;

    static bool round(const btCollisionShape* s, const btTransform& t, Round& out) {
        if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            out.a = out.b = t.getOrigin();
            out.radius = static_cast<const btSphereShape*>(s)->getRadius();
            return true;
        }
        if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            const btVector3 h = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
            out.a = t.getOrigin() - h;
            out.b = t.getOrigin() + h;
            out.radius = c->getRadius();
            return true;
        }
        return false;
    }

    // The colliders of `o` as rounds; false when any is of another shape.
    bool rounds(const btCollisionObject* o, Round* out, int& n) const {
        n = 0;
        const btCollisionShape* s = o->getCollisionShape();
        if (o->getUserIndex() == kColliderObject) {
            out[0].collider = &colliders[o->getUserIndex2()];
            n = 1;
            return round(s, o->getWorldTransform(), out[0]);
        }
        const BodyRec& b = bodies[o->getUserIndex2()];
        if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
            if (b.childSlots.size() != 1) return false;
            out[0].collider = &colliders[b.childSlots[0]];
            n = 1;
            return round(s, o->getWorldTransform(), out[0]);
        }
        const auto* compound = static_cast<const btCompoundShape*>(s);
        const int count = compound->getNumChildShapes();
        if (count > kMaxRounds || size_t(count) != b.childSlots.size()) return false;
        for (int i = 0; i < count; ++i) {
            out[i].collider = &colliders[b.childSlots[size_t(i)]];
            if (!round(compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i), out[i]))
                return false;
        }
        n = count;
        return true;
    }

    static btScalar segmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
        btVector3 onP, onQ;
        closestOnSegments(p0, p1, q0, q1, onP, onQ);
        return (onP - onQ).length2();
    }

    static btVector3 closestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
        const btVector3 m = b - a;
        const btScalar len2 = m.length2();
        if (len2 <= btScalar(1e-12)) return a;
        return a + m * btClamped((p - a).dot(m) / len2, btScalar(0), btScalar(1));
    }

    // Where a ray (unit `dir`) first enters a round, or -1 for no entry; a ray that starts
    // inside looks past it, as Bullet's ray tests do.
    static btScalar rayRound(const btVector3& from, const btVector3& dir, const Round& r) {
        const btScalar r2 = r.radius * r.radius;
        if ((from - closestOnSegment(r.a, r.b, from)).length2() < r2) return -1;
        btScalar best = -1;
        auto keep = [&](btScalar t) {
            if (t >= 0 && (best < 0 || t < best)) best = t;
        };
        auto sphere = [&](const btVector3& c) {
            const btVector3 oc = from - c;
            const btScalar b = oc.dot(dir), k = oc.length2() - r2, disc = b * b - k;
            if (disc >= 0) keep(-b - btSqrt(disc));
        };
        sphere(r.a);
        const btVector3 m = r.b - r.a;
        const btScalar h2 = m.length2();
        if (h2 > btScalar(1e-12)) {
            sphere(r.b);
            // The side of the cylinder between the two caps.
            const btVector3 u = m / btSqrt(h2);
            const btVector3 d = dir - u * dir.dot(u);
            const btVector3 o = (from - r.a) - u * (from - r.a).dot(u);
            const btScalar a = d.length2(), b = o.dot(d), k = o.length2() - r2, disc = b * b - a * k;
            if (a > btScalar(1e-12) && disc >= 0) {
                const btScalar t = (-b - btSqrt(disc)) / a;
                const btScalar s = (from + dir * t - r.a).dot(m) / h2;
                if (s >= 0 && s <= 1) keep(t);
            }
        }
        return best;
    }

    // A trigger pair of spheres and capsules, tested and recorded at once. False for other shapes.
    bool testRounds(const btCollisionObject* a, const btCollisionObject* b) {
        Round ra[kMaxRounds], rb[kMaxRounds];
        int na, nb;
        if (!rounds(a, ra, na) || !rounds(b, rb, nb)) return false;
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j) touchRounds(ra[i], rb[j]);
        return true;
    }
    void touchRounds(const Round& x, const Round& y) {
        const ColliderRec& cx = *x.collider;
        const ColliderRec& cy = *y.collider;
        const bool xy = cx.trigger && meets(cx, cy), yx = cy.trigger && meets(cy, cx);
        if (!xy && !yx) return;
        const btScalar reach = x.radius + y.radius + kTouchSlop;
        if (segmentDistance2(x.a, x.b, y.a, y.b) > reach * reach) return;
        if (xy) found.push_back({cx.id(), cy.id()});
        if (yx) found.push_back({cy.id(), cx.id()});
    }
    static void boxOf(const Round& r, btVector3& lo, btVector3& hi) {
        const btVector3 reach(r.radius, r.radius, r.radius);
        lo = r.a;
        hi = r.a;
        lo.setMin(r.b);
        hi.setMax(r.b);
        lo -= reach;
        hi += reach;
    }

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        static_cast<Dispatcher&>(d).impl->near(pair, info);
    }

    // Contact pairs as Bullet runs them. Trigger pairs through the same collision algorithms,
    // kept with the pair, so the trigger pass only reads their manifolds. A trigger pair is
    // tested afresh whenever a side may have moved, and left as it was otherwise: a body asleep
    // inside a trigger stays inside, and triggers on static colliders still meet.
    void near(btBroadphasePair& pair, const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!isTriggerObject(a) && !isTriggerObject(b)) {
            // No contact without a dynamic side; a pinned (kinematic) body keeps its manifolds
            // for when it is let go.
            if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
            btCollisionDispatcher::defaultNearCallback(pair, *dispatcher, info);
            return;
        }
        if (!pair.m_algorithm && testRounds(a, b)) return;
        testTriggerPair(pair.m_algorithm, a, b, info);
    }

    // A trigger pair through its collision algorithm, made on first use. It is tested afresh
    // when a side may have moved and left as it was otherwise.
    void testTriggerPair(btCollisionAlgorithm*& algorithm, const btCollisionObject* a, const btCollisionObject* b,
                         const btDispatcherInfo& info) {
        if (algorithm && !awake(a) && !awake(b)) return;
        btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        if (!algorithm) {
            algorithm = dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            if (!algorithm) return;
        } else {
            // Only what this test finds counts: no contact points kept from earlier steps.
            pairManifolds.resize(0);
            algorithm->getAllContactManifolds(pairManifolds);
            for (int i = 0; i < pairManifolds.size(); ++i) pairManifolds[i]->clearManifold();
        }
        btManifoldResult result(&wa, &wb);
        algorithm->processCollision(&wa, &wb, info, &result);
    }

    // ---- world membership ------------------------------------------------------------------

    // Bullet's own filter fields of a broadphase entry are free (pairs go through PairFilter):
    // they hold the entry's layers and trigger flag, so queries can pass over entries of other
    // layers without reaching into their objects.
    static int proxyGroup(const ObjectInfo& i) { return int(i.layerBits); }
    static int proxyMask(const ObjectInfo& i) { return i.trigger ? 1 : 0; }

    void addToWorld(ColliderRec& c) {
        if (c.inWorld || !c.standalone() || !c.btShape || !c.enabled) return;
        const ObjectInfo i = info(c.object.get());
        world->addCollisionObject(c.object.get(), proxyGroup(i), proxyMask(i));
        c.inWorld = true;
    }
    void removeFromWorld(ColliderRec& c) {
        if (!c.inWorld) return;
        world->removeCollisionObject(c.object.get());
        c.inWorld = false;
    }
    void freeAlgorithm(btCollisionAlgorithm* a) {
        if (!a) return;
        a->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(a);
    }
    // Bullet filters pairs only when they form; re-adding an object makes it re-filter.
    void refilter(ColliderRec& c) {
        removeFromWorld(c);
        addToWorld(c);
    }
    void refilter(BodyRec& b) {
        world->removeRigidBody(b.rigid.get());
        addRigid(b);
        for (uint32_t s : b.colliders) refilter(colliders[s]);
    }
    void addRigid(BodyRec& b) {
        const ObjectInfo i = info(b.rigid.get());
        world->addRigidBody(b.rigid.get(), proxyGroup(i), proxyMask(i));
        // Bullet integrates only bodies that were not static when added (kinematic ones have
        // no mass, which makes them static to it).
        b.integrated = !b.rigid->isStaticObject();
        b.touched = stepIndex;
    }
    void refilterAll() {
        for (auto& b : bodies)
            if (b.live) {
                updateBits(b);
                refilter(b);
            }
        for (auto& c : colliders)
            if (c.live && c.body == kNone) refilter(c);
    }

    void updateBits(BodyRec& b) {
        b.layerBits = b.collideBits = 0;
        for (uint32_t s : b.childSlots) {
            b.layerBits |= 1u << colliders[s].layer;
            b.collideBits |= layers.collisionMask(colliders[s].layer);
        }
    }

    void makeObject(ColliderRec& c) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderObject);
        c.object->setUserIndex2(int(c.slot));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setCollisionShape(c.btShape.get());
        c.object->setWorldTransform(worldPose(c));
        // Like Bullet's own static bodies: resting, so sleeping bodies on them stay asleep.
        c.object->setActivationState(ISLAND_SLEEPING);
    }

    btTransform worldPose(const ColliderRec& c) {
        const BodyRec* b = bodyOf(c);
        return b ? poseOf(*b) * c.local : c.local;
    }

    // A body's own pose, and Bullet's pose for it.
    static btTransform poseOf(const BodyRec& b) {
        const btTransform& t = b.rigid->getWorldTransform();
        return b.offset.isZero() ? t : btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * b.offset);
    }
    static btTransform bulletPose(const BodyRec& b, const btTransform& pose) {
        return b.offset.isZero() ? pose : btTransform(pose.getBasis(), pose(b.offset));
    }
    // A part may stand in for the body's compound when it is alone and either at the body's
    // origin or on a body that cannot turn, so that about which point it turns never matters.
    static bool standsAlone(const BodyRec& b, const btTransform& local) {
        return local.getBasis() == btMatrix3x3::getIdentity() &&
               (local.getOrigin().isZero() || b.rigid->getAngularFactor().isZero());
    }
    // Moves the lone part's centre; the body stays where it is, and so does its past pose.
    static void setOffset(BodyRec& b, const btVector3& offset) {
        const btVector3 d = offset - b.offset;
        if (d.isZero()) return;
        btRigidBody& r = *b.rigid;
        btTransform t = r.getWorldTransform();
        t.setOrigin(t.getOrigin() + t.getBasis() * d);
        r.setWorldTransform(t);
        btTransform i = r.getInterpolationWorldTransform();
        i.setOrigin(i.getOrigin() + i.getBasis() * d);
        r.setInterpolationWorldTransform(i);
        b.offset = offset;
    }

    void syncAttached(BodyRec& b) {
        const btTransform pose = poseOf(b);
        for (uint32_t s : b.colliders) {
            ColliderRec& c = colliders[s];
            if (!c.standalone()) continue;
            c.object->setWorldTransform(pose * c.local);
            if (c.inWorld) world->updateSingleAabb(c.object.get());
        }
    }

    // A body moved (by code or by the step): its box and its attached objects catch up in
    // one go before the next step or query, however often it was moved in between.
    void queueMoved(BodyRec& b) {
        if (b.queued) return;
        b.queued = true;
        moved.push_back(b.slot);
    }
    // `forStep`: Bullet itself re-boxes awake bodies at the start of a step.
    void flushMoved(bool forStep) {
        for (uint32_t slot : moved) {
            BodyRec& b = bodies[slot];
            b.queued = false;
            if (!b.live) continue;
            if (!forStep || !b.rigid->isActive()) world->updateSingleAabb(b.rigid.get());
            syncAttached(b);
        }
        moved.clear();
    }

    void applyMass(BodyRec& b) {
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
        r.updateInertiaTensor();
    }

    // Rebuilds the shape of a body from its enabled solid colliders.
    void rebuildBodyShape(BodyRec& b) {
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
            b.compound.reset();
        } else {
            setOffset(b, btVector3(0, 0, 0));
            b.compound = std::make_unique<btCompoundShape>(b.childSlots.size() > 8, int(b.childSlots.size()));
            for (uint32_t s : b.childSlots)
                b.compound->addChildShape(colliders[s].local, colliders[s].btShape.get());
            b.rigid->setCollisionShape(b.compound.get());
        }
        updateBits(b);
        applyMass(b);
        addRigid(b);
        b.rigid->activate(true);
    }

    // Wakes dynamic bodies near a box, for ground that changed under sleeping bodies.
    void wakeAround(const btVector3& min, const btVector3& max) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* p) override {
                auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
                if (auto* r = btRigidBody::upcast(obj); r && !r->isStaticOrKinematicObject()) r->activate(true);
                return true;
            }
        } waker;
        broadphase->aabbTest(min, max, waker);
    }

    // ---- trigger pass ----------------------------------------------------------------------

    // Overlaps as the last narrow phase found them: contact points at touching distance or
    // closer in the manifolds of trigger pairs.
    void triggerPass() {
        const int count = dispatcher->getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (m->getNumContacts() == 0 || (!isTriggerObject(a) && !isTriggerObject(b))) continue;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                if (pt.getDistance() > kTouchSlop) continue;
                ColliderRec* ca = colliderOfHit(a, nullptr, pt.m_index0);
                ColliderRec* cb = colliderOfHit(b, nullptr, pt.m_index1);
                if (!ca || !cb) continue;
                if (ca->trigger && meets(*ca, *cb)) found.push_back({ca->id(), cb->id()});
                if (cb->trigger && meets(*cb, *ca)) found.push_back({cb->id(), ca->id()});
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());

        events.clear();
        events.swap(pending);
        changed.clear();
        std::set_difference(overlaps.begin(), overlaps.end(), found.begin(), found.end(), std::back_inserter(changed));
        for (const Overlap& o : changed) events.push_back(event(TriggerEvent::Kind::Exit, o));
        changed.clear();
        std::set_difference(found.begin(), found.end(), overlaps.begin(), overlaps.end(), std::back_inserter(changed));
        for (const Overlap& o : changed) events.push_back(event(TriggerEvent::Kind::Enter, o));
        overlaps.swap(found);
    }

    bool meets(const ColliderRec& trig, const ColliderRec& other) const {
        return trig.live && other.live && trig.enabled && other.enabled && &trig != &other &&
               layers.layersCollide(trig.layer, other.layer);
    }

    TriggerEvent event(TriggerEvent::Kind kind, const Overlap& o) {
        TriggerEvent e;
        e.kind = kind;
        e.trigger = o.trigger;
        e.other = o.other;
        if (const ColliderRec* t = collider(o.trigger)) e.triggerUserId = t->userId;
        if (const ColliderRec* c = collider(o.other)) e.otherUserId = c->userId;
        return e;
    }

    // A collider going away while it overlaps reports its exits with the next step's events,
    // so that nothing waits forever for an exit.
    void dropOverlaps(const ColliderRec& c) {
        const ColliderId id = c.id();
        auto gone = [&](const Overlap& o) { return o.trigger == id || o.other == id; };
        for (const Overlap& o : overlaps)
            if (gone(o)) pending.push_back(event(TriggerEvent::Kind::Exit, o));
        overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(), gone), overlaps.end());
    }

    // ---- queries ---------------------------------------------------------------------------

    bool queryMayHit(const btBroadphaseProxy* p, const QueryFilter& f) {
        if ((uint32_t(p->m_collisionFilterGroup) & f.mask) == 0) return false;
        if ((p->m_collisionFilterMask & 1) && !f.includeTriggers) return false;
        return queryMayHit(static_cast<const btCollisionObject*>(p->m_clientObject), f);
    }
    bool queryMayHit(const btCollisionObject* obj, const QueryFilter& f) {
        const ObjectInfo i = info(obj);
        if (i.trigger && !f.includeTriggers) return false;
        if (f.ignoreBody.valid() && i.body == f.ignoreBody.index && bodies[i.body].generation == f.ignoreBody.generation)
            return false;
        return (i.layerBits & f.mask) != 0;
    }
    bool queryAccepts(const ColliderRec* c, const QueryFilter& f) {
        return c && c->enabled && (f.mask >> c->layer & 1u) && (f.includeTriggers || !c->trigger);
    }

    PhysicsHit hit(const ColliderRec& c, float distance, const btVector3& point, btVector3 normal,
                   const glm::vec3& dir) {
        PhysicsHit h;
        h.collider = c.id();
        h.colliderUserId = c.userId;
        if (const BodyRec* b = bodyOf(c)) {
            h.body = b->id();
            h.bodyUserId = b->userId;
        }
        h.distance = distance;
        h.point = toGlm(point);
        glm::vec3 n = toGlm(normal);
        const float len = glm::length(n);
        n = len > 1e-6f ? n / len : -dir;
        if (glm::dot(n, dir) > 0) n = -n;
        h.normal = n;
        return h;
    }

    // The nearest hit of one ray so far.
    struct RayCallback : btCollisionWorld::RayResultCallback {
        Impl* impl;
        const QueryFilter& filter;
        ColliderRec* best = nullptr;
        btVector3 normal;
        RayCallback(Impl* i, const QueryFilter& f) : impl(i), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->queryMayHit(proxy, filter);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int part =
                r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart < 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* c = impl->colliderOfHit(r.m_collisionObject, nullptr, part);
            if (!impl->queryAccepts(c, filter) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    // One ray from `from`, `length` long along unit `dir`.
    struct Ray {
        btVector3 from, to, dir, inverse;
        unsigned signs[3];
        btScalar length;
        btTransform fromT, toT;

        Ray(const btVector3& origin, const btVector3& unitDir, btScalar len)
            : from(origin), to(origin + unitDir * len), dir(unitDir), length(len),
              fromT(btQuaternion::getIdentity(), origin), toT(btQuaternion::getIdentity(), origin + unitDir * len) {
            for (int i = 0; i < 3; ++i) {
                inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
                signs[i] = inverse[i] < 0;
            }
        }
    };

    void rayObject(const btCollisionObject* obj, const Ray& ray, RayCallback& cb);
    std::optional<PhysicsHit> rayHit(const Ray& ray, const RayCallback& cb, const glm::vec3& dir);
    void rayRounds(const btCollisionObject* obj, const Round* parts, int n, const Ray& ray, RayCallback& cb);
    bool rayBoxes(const btCollisionObject* obj, const Ray& ray, RayCallback& cb);
    void rayBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& t, const ColliderRec& c,
                const Ray& ray, RayCallback& cb);
    // Other shapes: Bullet's own ray test.
    static void rayGeneral(const btCollisionObject* obj, const Ray& ray, RayCallback& cb) {
        btCollisionWorld::rayTestSingle(ray.fromT, ray.toT, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                        obj->getWorldTransform(), cb);
    }
    // What a fan of rays may meet, gathered once for all its rays.
    // Kept small, since a fan may sort a few hundred of them: the rounds are read into
    // fanRounds only when a ray first reaches the box.
    struct FanCandidate {
        const btCollisionObject* obj;
        btVector3 min, max;    // its box in the broadphase
        btScalar nearest;      // distance from the rays' origin to that box
        int first = -1;        // its rounds in fanRounds; -1 unread, -2 not all spheres and capsules
        int n = 0;
    };
    std::vector<FanCandidate> fanScratch;
    std::vector<Round> fanRounds;

    struct SweepCallback : btCollisionWorld::ConvexResultCallback {
        Impl* impl;
        const QueryFilter& filter;
        ColliderRec* best = nullptr;
        btVector3 point, normal;
        SweepCallback(Impl* i, const QueryFilter& f) : impl(i), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->queryMayHit(proxy, filter);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const int part = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart < 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* c = impl->colliderOfHit(r.m_hitCollisionObject, nullptr, part);
            // Bullet reports what the shape overlaps at its start as a hit at 0; rays never do.
            // Both kinds of cast look past what they start in.
            if (r.m_hitFraction <= kStartOverlap) return m_closestHitFraction;
            if (!impl->queryAccepts(c, filter) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            best = c;
            point = r.m_hitPointLocal;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    std::optional<PhysicsHit> sweep(const btConvexShape& shape, const glm::vec3& origin, const glm::quat& rotation,
                                    const glm::vec3& direction, float maxDistance, const QueryFilter& filter) {
        const auto q = unitRotation(rotation);
        const float len = glm::length(direction);
        if (!q || !finite(origin) || !finite(direction) || len < 1e-6f || !(maxDistance > 0)) return std::nullopt;
        const glm::vec3 dir = direction / len;
        const float dist = std::min(maxDistance, kMaxCastDistance);
        SweepCallback cb(this, filter);
        flushMoved(false);
        const btTransform from = toBt(origin, *q), to = toBt(origin + dir * dist, *q);
        btVector3 lo, hi, lo2, hi2;
        shape.getAabb(from, lo, hi);
        shape.getAabb(to, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        auto cast = [&](const btCollisionObject* o) {
            btCollisionWorld::objectQuerySingle(&shape, from, to, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0);
        };
        // What the swept box meets, from one search of the broadphase: Bullet's own sweep walks
        // the tree along a ray widened by the shape, which costs many times more for the short
        // casts a game makes. The exact test of each candidate is Bullet's, as in its sweep.
        broadphase->query(lo, hi, [&](const btBroadphaseProxy* p) {
            if (cb.needsCollision(const_cast<btBroadphaseProxy*>(p))) cast(static_cast<const btCollisionObject*>(p->m_clientObject));
        });
        if (!cb.best) return std::nullopt;
        return hit(*cb.best, cb.m_closestHitFraction * dist, cb.point, cb.normal, dir);
    }
};

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    m.flushMoved(true);
    m.found.clear();  // the narrow phase adds the overlaps of round pairs
    if (std::isfinite(dt) && dt > 0) {
        // No sub-stepping: the caller runs the fixed-step loop.
        m.world->stepSimulation(dt, 0, dt);
    } else {
        m.world->performDiscreteCollisionDetection();  // nothing moves, triggers are still tested
    }
    ++m.stepIndex;
    for (auto& b : m.bodies)
        if (b.live && b.moves() && b.rigid->isActive()) m.queueMoved(b);
    m.triggerPass();
}

const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->events; }

void PhysicsWorld::setGravity(const glm::vec3& g) {
    if (!finite(g)) return;
    impl_->world->setGravity(toBt(g));
    // Bullet hands the new gravity only to awake bodies; sleeping ones get it here.
    for (auto& b : impl_->bodies)
        if (b.live && b.dynamic()) {
            b.rigid->activate(true);
            b.rigid->setGravity(toBt(g));
        }
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world->getGravity()); }

const PhysicsLayers& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::setLayers(const PhysicsLayers& layers) {
    impl_->layers = layers;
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
    const uint32_t generation = b.generation + 1;
    b = BodyRec{};
    b.slot = slot;
    b.generation = generation;
    b.live = true;
    // A kinematic body is a dynamic one with the kinematic flag on, so that it can be let go.
    b.type = desc.type == BodyType::Static ? BodyType::Static : BodyType::Dynamic;
    b.kinematic = desc.type == BodyType::Kinematic;
    b.mass = desc.mass > 0 && std::isfinite(desc.mass) ? desc.mass : 1.0f;
    b.userId = desc.userId;
    b.compound = std::make_unique<btCompoundShape>(false, 0);

    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b.compound.get());
    b.rigid = std::make_unique<btRigidBody>(ci);
    btRigidBody& r = *b.rigid;
    r.setUserIndex(kBodyObject);
    r.setUserIndex2(int(slot));
    const btTransform pose = toBt(desc.position, *q);
    r.setWorldTransform(pose);
    r.setInterpolationWorldTransform(pose);
    r.setDamping(std::clamp(desc.linearDamping, 0.0f, 1.0f), std::clamp(desc.angularDamping, 0.0f, 1.0f));
    r.setAngularFactor(toBt(glm::clamp(desc.angularFactor, 0.0f, 1.0f)));
    if (b.kinematic) {
        r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setActivationState(DISABLE_DEACTIVATION);
    }
    m.applyMass(b);
    m.addRigid(b);
    ++m.liveBodies;
    return b.id();
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b) return;
    while (!b->colliders.empty()) {
        const ColliderRec& c = m.colliders[b->colliders.back()];
        removeCollider(c.id());
    }
    m.world->removeRigidBody(b->rigid.get());
    b->rigid.reset();
    b->compound.reset();
    b->live = false;
    m.freeBodies.push_back(b->slot);
    --m.liveBodies;
}

bool PhysicsWorld::contains(BodyId id) const { return impl_->body(id) != nullptr; }

BodyType PhysicsWorld::bodyType(BodyId id) const {
    const BodyRec* b = impl_->body(id);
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
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.setInterpolationWorldTransform(r.getWorldTransform());
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
    }
    m.applyMass(*b);
    if (readd) {
        m.addRigid(*b);
    } else {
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
    const bool couldTurn = !b->rigid->getAngularFactor().isZero();
    b->rigid->setAngularFactor(toBt(glm::clamp(factor, 0.0f, 1.0f)));
    // Whether a lone part off the origin may stand for the compound hangs on this.
    if (couldTurn != !b->rigid->getAngularFactor().isZero() && b->childSlots.size() == 1) impl_->rebuildBodyShape(*b);
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
    const BodyRec* b = impl_->body(id);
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
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
}

void PhysicsWorld::setRotation(BodyId id, const glm::quat& q) {
    BodyRec* b = impl_->body(id);
    const auto u = unitRotation(q);
    if (!b || !u) return;
    const glm::vec3 p = toGlm(Impl::poseOf(*b).getOrigin());
    moveKinematic(id, p, *u);
    b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
}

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
    b->rigid->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? toGlm(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, const glm::vec3& w) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(w)) return;
    b->rigid->setAngularVelocity(toBt(w) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const glm::vec3& f) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(f)) return;
    b->rigid->applyCentralForce(toBt(f));
    b->rigid->activate(true);
}

void PhysicsWorld::addForceAtPosition(BodyId id, const glm::vec3& f, const glm::vec3& point) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(f) || !finite(point)) return;
    b->rigid->applyForce(toBt(f), toBt(point) - b->rigid->getCenterOfMassPosition());
    b->rigid->activate(true);
}

void PhysicsWorld::addImpulse(BodyId id, const glm::vec3& impulse) {
    BodyRec* b = impl_->body(id);
    if (!b || !b->dynamic() || !finite(impulse)) return;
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
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    if (vertices.size() > size_t(INT32_MAX) || indices.size() > size_t(INT32_MAX)) return "mesh too large";
    for (uint32_t i : indices)
        if (i >= vertices.size()) return "index " + std::to_string(i) + " out of range";
    for (const glm::vec3& v : vertices)
        if (!finite(v)) return "non-finite vertex";
    return {};
}

void buildMesh(ColliderRec& c, const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices) {
    c.btShape.reset();
    c.meshInterface.reset();
    c.meshVertices.clear();
    c.meshIndices.clear();
    if (indices.empty()) return;  // an empty mesh meets nothing
    c.meshVertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) c.meshVertices.insert(c.meshVertices.end(), {v.x, v.y, v.z});
    c.meshIndices.assign(indices.begin(), indices.end());
    c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        int(indices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)),
        int(vertices.size()), c.meshVertices.data(), int(3 * sizeof(float)));
    c.btShape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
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
        box->setMargin(std::min(0.04f, minHalf * 0.5f));
        return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Capsule:
        return std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
    case ColliderShape::TriangleMesh: break;
    }
    return nullptr;
}

} // namespace

ColliderId PhysicsWorld::addCollider(BodyId bodyId, const ColliderDesc& d) {
    Impl& m = *impl_;
    BodyRec* b = nullptr;
    if (bodyId.valid() && !(b = m.body(bodyId))) {
        Log::error("[Physics] collider for a body that does not exist");
        return {};
    }
    auto fail = [](const std::string& why) {
        Log::error("[Physics] collider rejected: " + why);
        return ColliderId{};
    };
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

    const bool standalone = !b || c.trigger || c.shape == ColliderShape::TriangleMesh;
    if (standalone) {
        m.makeObject(c);
        m.addToWorld(c);
    }
    ++m.liveColliders;
    if (b) {
        b->colliders.push_back(slot);
        if (!standalone) m.rebuildBodyShape(*b);
    }
    return c.id();
}

bool PhysicsWorld::resizeCollider(ColliderId id, const ColliderDesc& d) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    const auto q = unitRotation(d.rotation);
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
        if (c->enabled) {
            if (b->compound) {
                // Swapped out and back in: the compound's pairs see a new revision and rebuild
                // their part tests, and no pair leaves the broadphase.
                const auto at = std::find(b->childSlots.begin(), b->childSlots.end(), c->slot);
                const int index = int(at - b->childSlots.begin());
                b->compound->removeChildShapeByIndex(index);
                std::iter_swap(at, b->childSlots.end() - 1);
                b->compound->addChildShape(local, shape.get());
                b->compound->recalculateLocalAabb();  // adding only ever grows it
            } else {
                m.setOffset(*b, local.getOrigin());
                b->rigid->setCollisionShape(shape.get());
            }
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
    m.dropOverlaps(*c);
    m.removeFromWorld(*c);
    if (BodyRec* b = m.bodyOf(*c)) {
        b->colliders.erase(std::find(b->colliders.begin(), b->colliders.end(), c->slot));
        if (!c->standalone()) {
            c->enabled = false;
            m.rebuildBodyShape(*b);
        }
    }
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
    if (std::string why = checkMesh(vertices, indices); !why.empty()) {
        Log::error("[Physics] mesh rebuild rejected: " + why);
        return false;
    }
    // Out of the world first: Bullet's cached pair data refers to the old shape.
    m.removeFromWorld(*c);
    c->object->setCollisionShape(nullptr);
    buildMesh(*c, vertices, indices);
    c->object->setCollisionShape(c->btShape.get());
    m.addToWorld(*c);
    if (c->inWorld) {
        btVector3 min, max;
        c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), min, max);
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
        m.rebuildBodyShape(m.bodies[c->body]);
        return;
    }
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

// ---- queries ---------------------------------------------------------------------------------

// Tests one ray against one object the broadphase found near it (and queryMayHit let by).
// Spheres and capsules are met here: Bullet's general convex cast costs some twenty times as
// much per body.
void PhysicsWorld::Impl::rayObject(const btCollisionObject* obj, const Ray& ray, RayCallback& cb) {
    Round parts[kMaxRounds];
    int n = 0;
    if (rounds(obj, parts, n))
        rayRounds(obj, parts, n, ray, cb);
    else if (!rayBoxes(obj, ray, cb))
        rayGeneral(obj, ray, cb);
}

// Boxes, standing alone or all the parts of a body. Bullet's ray test against a box is a convex
// cast that can report a hit some centimetres beside a corner (a ray passing the corner of a
// box met it); the slab test here is exact. False, and nothing tested, for other shapes.
bool PhysicsWorld::Impl::rayBoxes(const btCollisionObject* obj, const Ray& ray, RayCallback& cb) {
    const btCollisionShape* s = obj->getCollisionShape();
    if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const ColliderRec* c = nullptr;
        if (obj->getUserIndex() == kColliderObject) {
            c = &colliders[obj->getUserIndex2()];
        } else if (const BodyRec& b = bodies[obj->getUserIndex2()]; b.childSlots.size() == 1) {
            c = &colliders[b.childSlots[0]];
        }
        if (!c) return false;
        rayBox(obj, *static_cast<const btBoxShape*>(s), obj->getWorldTransform(), *c, ray, cb);
        return true;
    }
    if (obj->getUserIndex() == kColliderObject || s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(s);
    const BodyRec& b = bodies[obj->getUserIndex2()];
    const int count = compound->getNumChildShapes();
    if (size_t(count) != b.childSlots.size()) return false;
    for (int i = 0; i < count; ++i)
        if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    for (int i = 0; i < count; ++i)
        rayBox(obj, *static_cast<const btBoxShape*>(compound->getChildShape(i)),
               obj->getWorldTransform() * compound->getChildTransform(i), colliders[b.childSlots[size_t(i)]], ray, cb);
    return true;
}

void PhysicsWorld::Impl::rayBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& t,
                                const ColliderRec& c, const Ray& ray, RayCallback& cb) {
    if (!queryAccepts(&c, cb.filter)) return;
    const btVector3 h = box.getHalfExtentsWithMargin();
    const btVector3 from = t.invXform(ray.from);
    const btVector3 dir = t.getBasis().transpose() * ray.dir;
    btScalar enter = 0, leave = ray.length * cb.m_closestHitFraction;
    int axis;
    if (!clipToBox(from, dir, h, enter, leave, axis)) return;
    // No entry: the ray starts inside, and looks past the box as Bullet's ray tests do.
    if (axis < 0 || enter / ray.length >= cb.m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    normal[axis] = dir[axis] > 0 ? -1 : 1;
    cb.m_closestHitFraction = enter / ray.length;
    cb.m_collisionObject = obj;
    cb.best = const_cast<ColliderRec*>(&c);
    cb.normal = t.getBasis() * normal;
}

void PhysicsWorld::Impl::rayRounds(const btCollisionObject* obj, const Round* parts, int n, const Ray& ray,
                                   RayCallback& cb) {
    for (int i = 0; i < n; ++i) {
        if (!queryAccepts(parts[i].collider, cb.filter)) continue;
        const btScalar t = rayRound(ray.from, ray.dir, parts[i]);
        if (!(t >= 0) || t / ray.length >= cb.m_closestHitFraction) continue;
        cb.m_closestHitFraction = t / ray.length;
        cb.m_collisionObject = obj;
        cb.best = const_cast<ColliderRec*>(parts[i].collider);
        const btVector3 p = ray.from + ray.dir * t;
        cb.normal = p - closestOnSegment(parts[i].a, parts[i].b, p);
    }
}

std::optional<PhysicsHit> PhysicsWorld::Impl::rayHit(const Ray& ray, const RayCallback& cb, const glm::vec3& dir) {
    if (!cb.best) return std::nullopt;
    const btVector3 point = ray.from.lerp(ray.to, cb.m_closestHitFraction);
    return hit(*cb.best, cb.m_closestHitFraction * ray.length, point, cb.normal, dir);
}

std::optional<PhysicsHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, const QueryFilter& filter) const {
    Impl& m = *impl_;
    const float len = glm::length(direction);
    if (!finite(origin) || !finite(direction) || len < 1e-6f || !(maxDistance > 0)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const Impl::Ray ray(toBt(origin), toBt(dir), std::min(maxDistance, kMaxCastDistance));
    Impl::RayCallback cb(&m, filter);
    m.flushMoved(false);

    // The broadphase walk of btCollisionWorld::rayTest, through rayObject.
    struct Walk : btBroadphaseRayCallback {
        Impl* impl;
        const Impl::Ray* ray;
        Impl::RayCallback* cb;
        bool process(const btBroadphaseProxy* proxy) override {
            if (impl->queryMayHit(proxy, cb->filter))
                impl->rayObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), *ray, *cb);
            return true;
        }
    } walk;
    walk.impl = &m;
    walk.ray = &ray;
    walk.cb = &cb;
    for (int i = 0; i < 3; ++i) {
        walk.m_rayDirectionInverse[i] = ray.inverse[i];
        walk.m_signs[i] = ray.signs[i];
    }
    walk.m_lambda_max = ray.length;
    m.broadphase->rayTest(ray.from, ray.to, walk);
    btVector3 lo = ray.from, hi = ray.from;
    lo.setMin(ray.to);
    hi.setMax(ray.to);
    return m.rayHit(ray, cb, dir);
}

std::vector<std::optional<PhysicsHit>> PhysicsWorld::raycastFan(const glm::vec3& origin,
                                                                const std::vector<glm::vec3>& directions,
                                                                float maxDistance, const QueryFilter& filter) const {
    Impl& m = *impl_;
    std::vector<std::optional<PhysicsHit>> out(directions.size());
    if (!finite(origin) || !(maxDistance > 0)) return out;
    const btScalar dist = std::min(maxDistance, kMaxCastDistance);
    const btVector3 from = toBt(origin);
    m.flushMoved(false);

    // One broadphase search of the box round every ray, instead of a tree walk per ray.
    btVector3 lo = from, hi = from;
    for (const glm::vec3& d : directions) {
        const float len = glm::length(d);
        if (!finite(d) || len < 1e-6f) continue;
        const btVector3 end = from + toBt(d / len) * dist;
        lo.setMin(end);
        hi.setMax(end);
    }
    struct Gather {
        Impl* impl;
        btVector3 from;
        btScalar dist;
        void add(const btCollisionObject* obj, const btVector3& min, const btVector3& max) {
            Impl::FanCandidate c;
            c.obj = obj;
            c.min = min;
            c.max = max;
            btVector3 clamped = from;  // the point of its box nearest the origin
            clamped.setMax(c.min);
            clamped.setMin(c.max);
            c.nearest = (clamped - from).length();
            if (c.nearest <= dist) impl->fanScratch.push_back(c);
        }
    } gather;
    gather.impl = &m;
    gather.from = from;
    gather.dist = dist;
    m.fanScratch.clear();
    m.fanRounds.clear();
    m.broadphase->query(lo, hi, [&](const btBroadphaseProxy* p) {
        if (m.queryMayHit(p, filter)) gather.add(static_cast<const btCollisionObject*>(p->m_clientObject), p->m_aabbMin, p->m_aabbMax);
    });
    // Nearest first: a ray stops looking once the next box lies beyond its best hit, which
    // among many bodies is a body or two away.
    std::sort(m.fanScratch.begin(), m.fanScratch.end(),
              [](const Impl::FanCandidate& x, const Impl::FanCandidate& y) { return x.nearest < y.nearest; });

    for (size_t i = 0; i < directions.size(); ++i) {
        const float len = glm::length(directions[i]);
        if (!finite(directions[i]) || len < 1e-6f) continue;
        const glm::vec3 dir = directions[i] / len;
        const Impl::Ray ray(from, toBt(dir), dist);
        Impl::RayCallback cb(&m, filter);
        for (Impl::FanCandidate& c : m.fanScratch) {
            if (c.nearest > ray.length * cb.m_closestHitFraction) break;
            btScalar enter = 0;
            const btVector3 bounds[2] = {c.min, c.max};
            if (!btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, enter, 0, ray.length * cb.m_closestHitFraction))
                continue;
            if (c.first == -1) {
                Impl::Round parts[Impl::kMaxRounds];
                if (m.rounds(c.obj, parts, c.n)) {
                    c.first = static_cast<int>(m.fanRounds.size());
                    m.fanRounds.insert(m.fanRounds.end(), parts, parts + c.n);
                } else {
                    c.first = -2;
                }
            }
            if (c.first == -2) {
                if (!m.rayBoxes(c.obj, ray, cb)) Impl::rayGeneral(c.obj, ray, cb);
                continue;
            }
            m.rayRounds(c.obj, m.fanRounds.data() + c.first, c.n, ray, cb);
        }
        out[i] = m.rayHit(ray, cb, dir);
    }
    return out;
}

std::optional<PhysicsHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                   float maxDistance, const QueryFilter& filter) const {
    if (!(radius > 0) || !std::isfinite(radius)) return std::nullopt;
    btSphereShape sphere(radius);
    return impl_->sweep(sphere, origin, glm::quat(1, 0, 0, 0), direction, maxDistance, filter);
}

std::optional<PhysicsHit> PhysicsWorld::boxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::quat& rotation, const glm::vec3& direction,
                                                float maxDistance, const QueryFilter& filter) const {
    if (!finite(halfExtents)) return std::nullopt;
    // A flat box is a square of no thickness; Bullet needs a sliver of one.
    const glm::vec3 h = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
    btBoxShape box(toBt(h));
    box.setMargin(std::min(0.04f, glm::min(h.x, glm::min(h.y, h.z)) * 0.5f));
    return impl_->sweep(box, center, rotation, direction, maxDistance, filter);
}

std::vector<ColliderId> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius,
                                                    const QueryFilter& filter) const {
    Impl& m = *impl_;
    std::vector<ColliderId> found;
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return found;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));

    struct OverlapCallback : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        const QueryFilter& filter;
        const btCollisionObject* probe;
        std::vector<ColliderId>* out;
        OverlapCallback(Impl* i, const QueryFilter& f, const btCollisionObject* p, std::vector<ColliderId>* o)
            : impl(i), filter(f), probe(p), out(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->queryMayHit(proxy, filter);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > kTouchSlop) return 0;
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
            ColliderRec* c = impl->colliderOfHit(w->getCollisionObject(), w->getCollisionShape(), firstIsProbe ? i1 : i0);
            if (impl->queryAccepts(c, filter)) out->push_back(c->id());
            return 0;
        }
    } cb(&m, filter, &probe, &found);
    m.flushMoved(false);
    m.world->contactTest(&probe, cb);
    std::sort(found.begin(), found.end(), [](ColliderId a, ColliderId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
size_t PhysicsWorld::colliderCount() const { return impl_->liveColliders; }

} // namespace engine
