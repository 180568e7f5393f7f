#pragma once
// The physics world's records and the Bullet objects behind them, shared by the files that make
// up PhysicsWorld: PhysicsWorld.cpp (the calls), PhysicsWorldImpl.cpp (records in Bullet's
// world), PhysicsTriggers.cpp (narrow phase and trigger pass), PhysicsRounds.cpp (spheres and
// capsules as segments) and PhysicsQueries.cpp (casts). Internal to the physics world.
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BroadphaseGrid.h"
#include "engine/physics/CapsuleContacts.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RecordStore.h"

namespace engine {

inline constexpr uint32_t kNone = UINT32_MAX;
// Touching counts as overlapping: a volume resting exactly on a surface is on it.
inline constexpr btScalar kTouchSlop = 1e-3f;
// Longer casts lose float precision in Bullet's ray and sweep tests.
inline constexpr float kMaxCastDistance = 1e5f;
// Sweep hits at this fraction or less are overlaps at the start of the sweep.
inline constexpr btScalar kStartOverlap = 1e-6f;

// btCollisionObject user index: which kind of record owns the object; user index 2: its slot.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

inline bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const glm::quat& q) { return finite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }

// A usable unit quaternion, or nothing for a zero or broken one.
inline std::optional<glm::quat> unitRotation(const glm::quat& q) {
    if (!finite(q)) return std::nullopt;
    const float len = glm::length(q);
    if (len < 1e-6f) return std::nullopt;
    return q / len;
}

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
    std::unique_ptr<GridBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    Impl();

    ~Impl();

    static bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b);

    // ---- lookups ---------------------------------------------------------------------------

    BodyRec* body(BodyId id);
    ColliderRec* collider(ColliderId id);
    BodyRec* bodyOf(const ColliderRec& c) { return c.body == kNone ? nullptr : &bodies[c.body]; }
    bool bodyCollides(const ColliderRec& c);

    // The collider behind a hit on `obj`; `part` is the index of the part of a body's shape.
    ColliderRec* colliderOfHit(const btCollisionObject* obj, const btCollisionShape* shape, int part);

    struct ObjectInfo {
        uint32_t body = kNone;
        bool moves = false;  // a body that is not static; kinematic ones may turn dynamic in place
        bool trigger = false;
        uint32_t layerBits = 0;
        uint32_t collideBits = 0;
    };
    ObjectInfo info(const btCollisionObject* obj);

    // Pairs on layers that meet, never within one body. A trigger pairs with static colliders
    // too; a contact pair needs a side that moves. Kinematic bodies count as moving, since they
    // turn dynamic in place: the near callback skips their contacts while they are kinematic.
    bool mayTouch(const btCollisionObject* a, const btCollisionObject* b);

    // ---- narrow phase ----------------------------------------------------------------------

    static bool isTriggerObject(const btCollisionObject* o);

    // Whether `o` may have moved or changed since the last narrow phase: its body is awake, or
    // it (or its body) was placed, rebuilt or switched since.
    bool awake(const btCollisionObject* o) const;

    // Spheres and capsules: a segment and a radius, which rays meet in closed form
    // (PhysicsRounds.cpp), exactly and far cheaper than through Bullet's convex cast.
    struct Round {
        const ColliderRec* collider;
        btVector3 a, b;
        btScalar radius;
    };
    static constexpr int kMaxRounds = 4;

    static bool round(const btCollisionShape* s, const btTransform& t, Round& out);

    // The colliders of `o` as rounds; false when any is of another shape.
    bool rounds(const btCollisionObject* o, Round* out, int& n) const;

    static btVector3 closestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p);

    // Where a ray (unit `dir`) first enters a round, or -1 for no entry; a ray that starts
    // inside looks past it, as Bullet's ray tests do.
    static btScalar rayRound(const btVector3& from, const btVector3& dir, const Round& r);

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

    // Contact pairs as Bullet runs them. Trigger pairs through the same collision algorithms,
    // kept with the pair, so the trigger pass only reads their manifolds. A trigger pair is
    // tested afresh whenever a side may have moved, and left as it was otherwise: a body asleep
    // inside a trigger stays inside, and triggers on static colliders still meet.
    void near(btBroadphasePair& pair, const btDispatcherInfo& info);

    // A trigger pair through its collision algorithm, made on first use. It is tested afresh
    // when a side may have moved and left as it was otherwise.
    void testTriggerPair(btCollisionAlgorithm*& algorithm, const btCollisionObject* a, const btCollisionObject* b,
                         const btDispatcherInfo& info);

    // ---- world membership ------------------------------------------------------------------

    // Bullet's own filter fields of a broadphase entry are free (pairs go through PairFilter):
    // they hold the entry's layers and trigger flag, so queries can pass over entries of other
    // layers without reaching into their objects.
    static int proxyGroup(const ObjectInfo& i) { return int(i.layerBits); }
    static int proxyMask(const ObjectInfo& i) { return i.trigger ? 1 : 0; }

    void addToWorld(ColliderRec& c);
    void removeFromWorld(ColliderRec& c);
    void freeAlgorithm(btCollisionAlgorithm* a);
    // Bullet filters pairs only when they form; re-adding an object makes it re-filter.
    void refilter(ColliderRec& c);
    void refilter(BodyRec& b);
    void addRigid(BodyRec& b);
    void refilterAll();

    void updateBits(BodyRec& b);

    void makeObject(ColliderRec& c);

    btTransform worldPose(const ColliderRec& c);

    // A body's own pose, and Bullet's pose for it.
    static btTransform poseOf(const BodyRec& b);
    static btTransform bulletPose(const BodyRec& b, const btTransform& pose);
    // A part may stand in for the body's compound when it is alone and either at the body's
    // origin or on a body that cannot turn, so that about which point it turns never matters.
    static bool standsAlone(const BodyRec& b, const btTransform& local);
    // Moves the lone part's centre; the body stays where it is, and so does its past pose.
    static void setOffset(BodyRec& b, const btVector3& offset);

    void syncAttached(BodyRec& b);

    // A body moved (by code or by the step): its box and its attached objects catch up in
    // one go before the next step or query, however often it was moved in between.
    void queueMoved(BodyRec& b);
    // `forStep`: Bullet itself re-boxes awake bodies at the start of a step.
    void flushMoved(bool forStep);

    void applyMass(BodyRec& b);

    // Rebuilds the shape of a body from its enabled solid colliders.
    void rebuildBodyShape(BodyRec& b);

    // Wakes dynamic bodies near a box, for ground that changed under sleeping bodies.
    void wakeAround(const btVector3& min, const btVector3& max);

    // ---- trigger pass ----------------------------------------------------------------------

    // Overlaps as the last narrow phase found them: contact points at touching distance or
    // closer in the manifolds of trigger pairs.
    void triggerPass();

    bool meets(const ColliderRec& trig, const ColliderRec& other) const;

    TriggerEvent event(TriggerEvent::Kind kind, const Overlap& o);

    // A collider going away while it overlaps reports its exits with the next step's events,
    // so that nothing waits forever for an exit.
    void dropOverlaps(const ColliderRec& c);

    // ---- queries ---------------------------------------------------------------------------

    bool queryMayHit(const btBroadphaseProxy* p, const QueryFilter& f);
    bool queryMayHit(const btCollisionObject* obj, const QueryFilter& f);
    bool queryAccepts(const ColliderRec* c, const QueryFilter& f);

    PhysicsHit hit(const ColliderRec& c, float distance, const btVector3& point, btVector3 normal,
                   const glm::vec3& dir);

    // The nearest hit of one ray so far, one ray, and the nearest hit of a shape cast.
    struct RayCallback;
    struct Ray;
    struct SweepCallback;


    void rayObject(const btCollisionObject* obj, const Ray& ray, RayCallback& cb);
    std::optional<PhysicsHit> rayHit(const Ray& ray, const RayCallback& cb, const glm::vec3& dir);
    void rayRounds(const btCollisionObject* obj, const Round* parts, int n, const Ray& ray, RayCallback& cb);
    bool rayBoxes(const btCollisionObject* obj, const Ray& ray, RayCallback& cb);
    void rayBox(const btCollisionObject* obj, const btBoxShape& box, const btTransform& t, const ColliderRec& c,
                const Ray& ray, RayCallback& cb);
    // Other shapes: Bullet's own ray test.
    static void rayGeneral(const btCollisionObject* obj, const Ray& ray, RayCallback& cb);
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


    std::optional<PhysicsHit> sweep(const btConvexShape& shape, const glm::vec3& origin, const glm::quat& rotation,
                                    const glm::vec3& direction, float maxDistance, const QueryFilter& filter);
    // A flat rectangle dropped straight down: meshes and spheres in closed form, anything else
    // through Bullet's cast of a thin box, as boxCast does.
    std::optional<PhysicsHit> drop(const glm::vec3& center, const glm::vec2& half, const glm::quat& rotation,
                                   float maxDistance, const QueryFilter& filter);
};

} // namespace engine
