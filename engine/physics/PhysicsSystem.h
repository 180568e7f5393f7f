#pragma once
// Connects collider and rigid-body components to a PhysicsWorld: keeps them in step with
// their transforms, runs the world at every physics step, writes dynamic poses back and
// delivers trigger enter/exit to the components of both objects involved.
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/World.h"

namespace engine {

class Collider;
class RigidBody;

// A cast's nearest hit, as components.
struct RaycastHit {
    SceneObject* object = nullptr;  // what was hit
    Collider* collider = nullptr;   // null for a hit from a query source
    RigidBody* body = nullptr;      // null for a static collider
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Shapes kept outside the physics world that casts see as well (many small agents simulated
// elsewhere). Each answer is the source's own nearest hit on layers in `mask`.
class QuerySource {
public:
    virtual ~QuerySource() = default;
    virtual std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                              uint32_t mask) const = 0;
    virtual std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                 float maxDistance, uint32_t mask) const = 0;
    // out[i] = raycast along directions[i]; a source with many shapes finds those near once.
    virtual void raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                            uint32_t mask, std::vector<std::optional<RaycastHit>>& out) const;
};

class PhysicsSystem : public WorldSystem {
public:
    // The world's physics system, added on first use.
    static PhysicsSystem& of(World& world);

    PhysicsWorld& physics() { return physics_; }
    const PhysicsWorld& physics() const { return physics_; }
    void setLayers(const PhysicsLayers& layers) { physics_.setLayers(layers); }
    uint32_t layerMask(std::initializer_list<std::string_view> names) const { return physics_.layerMask(names); }

    // Brings every collider and body in line with its component and transform now. Done
    // before each step; queries see the world as of the last step, so code that moves
    // objects and casts in the same frame calls this first.
    void sync();

    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      const QueryFilter& filter = {});
    std::vector<std::optional<RaycastHit>> raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions,
                                                      float maxDistance, const QueryFilter& filter = {});
    std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                         float maxDistance, const QueryFilter& filter = {});
    // A flat rectangle dropped straight down (PhysicsWorld::dropCast).
    std::optional<RaycastHit> dropCast(const glm::vec3& center, const glm::vec2& halfExtents, const glm::quat& rotation,
                                       float maxDistance, const QueryFilter& filter = {});
    std::optional<RaycastHit> boxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                      const glm::vec3& direction, float maxDistance, const QueryFilter& filter = {});
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter = {});

    Collider* colliderOf(ColliderId id) const;

    // Rays and sphere casts also see the source's shapes (the nearer hit wins) until it is
    // taken out again; the source outlives its registration.
    void addQuerySource(const QuerySource* source);
    void removeQuerySource(const QuerySource* source);

    void fixedStep(World& world, float dt) override;

private:
    friend class Collider;
    friend class RigidBody;

    void addBody(RigidBody* body);
    void removeBody(RigidBody* body);
    void addCollider(Collider* collider);
    void removeCollider(Collider* collider);
    void build(Collider* collider);
    bool resize(Collider* collider);
    // The collider's shape and pose for the physics world at its object's present scale, with
    // the body it attaches to; nothing while it has no size.
    static std::optional<ColliderDesc> describe(Collider* collider, RigidBody*& body);
    static void placed(Collider* collider);  // notes where it was put
    void syncCollider(Collider* collider);
    void syncBody(RigidBody* body);
    void deliver(const TriggerEvent& event);
    static void dropRebuildPairs(std::vector<TriggerEvent>& events);
    std::optional<RaycastHit> toHit(const std::optional<PhysicsHit>& hit) const;
    template <class F>
    void nearer(std::optional<RaycastHit>& hit, F&& ask) const;

    // Components in the order they were added. Taking one out leaves a hole, closed up once
    // holes make half the list: the fallen of a battle cost no scan of the whole list each.
    template <class T>
    struct Roster {
        std::vector<Ref<T>> items;
        size_t holes = 0;
        void add(T* t);
        void remove(T* t);
    };

    static void attach(Collider* collider, RigidBody* body);
    // Box, sphere, capsule, mesh or other (see PhysicsSystem.cpp), found with casts only once:
    // colliders are looked at every step.
    static int kindOf(Collider* collider);

    PhysicsWorld physics_;
    Roster<RigidBody> bodies_;
    Roster<Collider> colliders_;
    std::unordered_map<uint64_t, Ref<Collider>> byUserId_;
    uint64_t nextUserId_ = 1;
    std::vector<const QuerySource*> sources_;
    std::vector<std::optional<RaycastHit>> fanScratch_;  // one source's answer to a fan
};

} // namespace engine
