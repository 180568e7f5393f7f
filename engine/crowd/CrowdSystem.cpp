/*
 * Keeps components and a CrowdWorld in step: attach() gives an agent a crowd slot and agents_ maps
 * that slot back to its component, while obstacles are handed over afresh each step. fixedStep()
 * pulls component changes in with sync(), steps the crowd, writes moved positions to transforms,
 * turns obstacle pushes into body velocities and last calls deliver(). The position last
 * exchanged, rt_.written, tells a move made outside from the crowd's own. Casts go to the crowd,
 * and toHit() turns the agents they meet back into objects.
 */
#include "engine/crowd/CrowdSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/crowd/CrowdAgent.h"
#include "engine/crowd/CrowdObstacle.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/Transform.h"

namespace engine {

namespace {

// The world's navigation surface as the crowd's ground.
struct NavGround : CrowdSurface {
    const NavigationSystem* nav = nullptr;
    glm::vec3 move(const glm::vec3& from, const glm::vec3& to, uint32_t& cell) const override {
        return nav->moveAlong(from, to, cell);
    }
};

// The wider of the two horizontal scales, so a circle stays a circle under uneven scaling: (2, 5,
// -3) gives 3.
float planScale(const Transform& t) {
    const glm::vec3 s = glm::abs(t.lossyScale());
    return std::max(s.x, s.z);
}

// Agents walk and touch as rigid bodies of the physics world's default friction would: 0.5 on
// each side of a contact, multiplied; on the ground under gravity that slows them by g times it.
constexpr float kFriction = 0.25f;

bool moved(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) > 1e-12f;
}

// Takes the first listener among the components; a second one on the same object hears nothing.
CrowdReachListener* listenerOn(SceneObject& object) {
    for (const auto& c : object.components())
        if (auto* l = dynamic_cast<CrowdReachListener*>(c.get())) return l;
    return nullptr;
}

} // namespace

CrowdSystem::CrowdSystem(World& world) : world_(world) { PhysicsSystem::of(world).addQuerySource(this); }

CrowdSystem& CrowdSystem::of(World& world) {
    if (auto* s = world.system<CrowdSystem>()) return *s;
    return world.addSystem<CrowdSystem>(world);
}

CrowdAgent* CrowdSystem::agentOf(CrowdId id) const {
    // contains() also checks the generation, so an id kept past removal finds nothing even when
    // its slot is in use again. The bounds check covers agents added straight to the crowd, which
    // have no component.
    if (!crowd_.contains(id) || id.index >= agents_.size()) return nullptr;
    return agents_[id.index].get();
}

void CrowdSystem::attach(CrowdAgent& a) {
    if (a.rt_.id.valid()) return;
    const Transform& t = a.transform();
    const float s = planScale(t);
    CrowdAgentDesc d;
    d.position = t.position();
    d.radius = a.radius * s;
    d.height = a.height * s;
    d.layer = a.object().layer();
    d.team = a.team_;
    d.reachOffset = a.reachOffset * s;
    d.reachRadius = a.reachRadius * s;
    const CrowdId id = crowd_.add(d);
    if (agents_.size() <= id.index) agents_.resize(id.index + 1);
    agents_[id.index] = &a;
    a.rt_.id = id;
    a.rt_.system = this;
    // Equal to the position just handed over, so the sync() below finds no move to pass on.
    a.rt_.written = d.position;
    crowd_.setVelocity(id, {a.velocity_.x, a.velocity_.z});
    crowd_.setFlags(id, a.pinned_ ? CrowdWorld::kPinned : 0u);
    sync(a);
}

void CrowdSystem::detach(CrowdAgent& a) {
    if (!a.rt_.id.valid()) return;
    // Read before remove(), after which the crowd answers zero for this id; attach() gives the
    // velocity back if the agent joins again. The crowd keeps no vertical speed.
    const glm::vec2 v = crowd_.velocity(a.rt_.id);
    a.velocity_ = {v.x, 0.0f, v.y};
    crowd_.remove(a.rt_.id);
    if (a.rt_.id.index < agents_.size()) agents_[a.rt_.id.index] = nullptr;
    a.rt_.id = {};
    a.rt_.system = nullptr;
}

void CrowdSystem::attach(CrowdObstacle& o) {
    // A serial of zero means not attached. Each joining takes a new one, so an obstacle enabled
    // again meets reaches as a new obstacle.
    if (o.rt_.serial) return;
    o.rt_.serial = nextSerial_++;
    obstacles_.push_back(&o);
}

void CrowdSystem::detach(CrowdObstacle& o) {
    if (!o.rt_.serial) return;
    obstacles_.erase(std::remove_if(obstacles_.begin(), obstacles_.end(),
                                    [&o](const Ref<CrowdObstacle>& r) { return !r || r.get() == &o; }),
                     obstacles_.end());
    o.rt_.serial = 0;
}

// What the component and its object changed since the last step.
void CrowdSystem::sync(CrowdAgent& a) {
    const CrowdId id = a.rt_.id;
    const Transform& t = a.transform();
    const float s = planScale(t);
    crowd_.setRadius(id, a.radius * s);
    crowd_.setHeight(id, a.height * s);
    crowd_.setReach(id, a.reachOffset * s, a.reachRadius * s);
    crowd_.setLayer(id, a.object().layer());
    const glm::vec3 p = t.position();
    // Only a move from outside is passed on, since setPosition() also makes the crowd forget the
    // agent's cell on the surface.
    if (moved(p, a.rt_.written)) {
        crowd_.setPosition(id, p);
        a.rt_.written = p;
    }
    const glm::vec3 f = t.forward();
    const glm::vec2 flat{f.x, f.z};
    const float len = glm::length(flat);
    // An agent looking straight up or down has no direction in plan and keeps its last facing.
    if (len > 1e-6f) crowd_.setFacing(id, flat / len);
}

void CrowdSystem::fixedStep(World& world, float dt) {
    for (const Ref<CrowdAgent>& r : agents_)
        if (CrowdAgent* a = r.get()) sync(*a);

    std::vector<CrowdObstacleDesc> circles;
    stepped_.clear();
    for (const Ref<CrowdObstacle>& r : obstacles_) {
        CrowdObstacle* o = r.get();
        if (!o) continue;
        const Transform& t = o->transform();
        const float s = planScale(t);
        circles.push_back({t.position(), o->radius * s, o->height * s, o->object().layer(), o->team, o->share,
                           o->rt_.serial});
        // Filled alongside circles, so that index i means the same obstacle in the pushes read
        // after the step; skipped references enter neither.
        stepped_.push_back(o);
    }
    crowd_.setObstacles(std::move(circles));

    const float g = glm::length(PhysicsSystem::of(world).physics().gravity());
    crowd_.setFriction(kFriction, kFriction * g);

    NavGround ground;
    ground.nav = world.system<NavigationSystem>();
    crowd_.step(dt, ground.nav && ground.nav->hasSurface() ? &ground : nullptr);

    for (const Ref<CrowdAgent>& r : agents_) {
        CrowdAgent* a = r.get();
        // A pinned agent is never moved by the step, so its transform stays the authority.
        if (!a || a->pinned_) continue;
        const glm::vec3 p = crowd_.position(a->rt_.id);
        if (!moved(p, a->rt_.written)) continue;  // a moved transform dirties its whole subtree
        a->transform().setPosition(p);
        a->rt_.written = p;
    }

    // Agents pressing on a body moved by physics push it as a body of their weight would: its
    // velocity toward them is taken away, and one standing still is pushed aside.
    const auto& push = crowd_.obstaclePush();
    for (size_t i = 0; i < stepped_.size() && i < push.size(); ++i) {
        CrowdObstacle* o = stepped_[i].get();
        const float amount = glm::length(push[i]);
        if (!o || !(amount > 1e-7f) || !(dt > 0.0f) || o->share <= 0.0f) continue;
        RigidBody* b = o->object().getComponent<RigidBody>();
        if (!b || b->isKinematic) continue;
        const glm::vec3 v = b->velocity();
        const glm::vec2 n = push[i] / amount;
        const float along = v.x * n.x + v.z * n.y;  // below 0: heading into them
        // amount / dt is the speed that would undo the overlap in one step. With amount 0.02 and
        // dt 0.02 that is 1: a body closing at -3 goes to -2, one at -0.5 stops at 0 rather than
        // turning back, and one leaving at 0.3 is raised to 1.
        const float next = along < 0.0f ? std::min(along + amount / dt, 0.0f) : std::max(along, amount / dt);
        b->setVelocity(v + glm::vec3(n.x, 0.0f, n.y) * (next - along));
    }
    deliver();
}

void CrowdSystem::deliver() {
    // Copied: a listener may remove agents, which changes nothing here but the crowd's own list.
    const std::vector<CrowdEvent> events = crowd_.events();
    for (const CrowdEvent& e : events) {
        // Looked up anew for each event: a listener called earlier in this loop may have removed
        // the agent.
        CrowdAgent* a = agentOf(e.agent);
        if (!a) continue;
        SceneObject* other = nullptr;
        if (e.obstacle) {
            // Matched by serial among the obstacles of this step; one that has left finds no match
            // and its event is dropped.
            for (const Ref<CrowdObstacle>& r : stepped_)
                if (r && r->rt_.serial == e.otherUser) other = &r->object();
        } else if (CrowdAgent* b = agentOf(e.other)) {
            other = &b->object();
        }
        if (!other) continue;
        CrowdReachListener* l = listenerOn(a->object());
        if (!l) continue;
        if (e.enter)
            l->onReachEnter(*other);
        else
            l->onReachExit(*other);
    }
}

std::optional<RaycastHit> CrowdSystem::toHit(const std::optional<CrowdHit>& hit) const {
    if (!hit) return std::nullopt;
    CrowdAgent* a = agentOf(hit->agent);
    if (!a) return std::nullopt;
    RaycastHit out;
    out.object = &a->object();
    out.distance = hit->distance;
    out.point = hit->point;
    out.normal = hit->normal;
    return out;
}

std::optional<RaycastHit> CrowdSystem::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                               uint32_t mask) const {
    return toHit(crowd_.raycast(origin, direction, maxDistance, mask));
}

std::optional<RaycastHit> CrowdSystem::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                  float maxDistance, uint32_t mask) const {
    return toHit(crowd_.sphereCast(origin, radius, direction, maxDistance, mask));
}

void CrowdSystem::raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                             uint32_t mask, std::vector<std::optional<RaycastHit>>& out) const {
    crowd_.raycastFan(origin, directions, maxDistance, mask, fanHits_);
    out.resize(fanHits_.size());
    for (size_t i = 0; i < fanHits_.size(); ++i) out[i] = toHit(fanHits_[i]);
}

} // namespace engine
