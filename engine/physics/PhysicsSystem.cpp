/*
 * Mirrors components into the physics world and carries results back. Each sync compares a
 * component with the values noted when it was last built or placed, and picks the cheapest update
 * that covers the difference, from a new pose to a full rebuild. A step syncs first, simulates,
 * copies dynamic poses to the transforms and then hands out trigger events. User ids stay with a
 * component through rebuilds, so events and hits are matched to components by them and not by
 * physics ids. Ray and sphere casts also weigh the answers of registered query sources.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

// Compares squared lengths, so the limit is a millionth of a unit. Callers compare with the last
// pose exchanged, so a slow drift adds up until it passes.
bool moved(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) > 1e-12f;
}

// A quaternion and its negative are the same rotation, hence the absolute value. The limit is
// about a thousandth of a radian.
bool turned(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) < 1.0f - 1e-7f; }

glm::vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// A shape is rebuilt when its object's scale changed by more than a fifth (an object growing
// in or shrinking away): a rebuild re-pairs the collider, so it follows growth in a few steps
// rather than every frame of a tween.
bool rescaled(const glm::vec3& now, const glm::vec3& built) {
    // The difference is weighed against the larger value: from 1.0, growth to 1.2 passes unnoticed
    // (0.2 against 0.24), while 1.3 counts (0.3 against 0.26). From zero, any growth above 1e-6
    // counts, which is how a collider that had no size gets built later.
    for (int i = 0; i < 3; ++i) {
        const float a = now[i], b = built[i];
        if (std::abs(a - b) > 0.2f * std::max(std::abs(a), std::abs(b)) && std::abs(a - b) > 1e-6f) return true;
    }
    return false;
}

std::vector<glm::vec3> scaled(const Mesh& mesh, const glm::vec3& s) {
    std::vector<glm::vec3> out(mesh.vertices);
    for (auto& v : out) v *= s;
    return out;
}

enum Kind : int { kBox, kSphere, kCapsule, kMesh, kOther };

// The sizes a collider of that kind is built from, so that edits after creation rebuild it.
glm::vec4 shapeOf(const Collider* c, int kind) {
    switch (kind) {
    case kBox: return {static_cast<const BoxCollider*>(c)->size, 0.0f};
    case kSphere: return {static_cast<const SphereCollider*>(c)->radius, 0.0f, 0.0f, 1.0f};
    case kCapsule: {
        auto* capsule = static_cast<const CapsuleCollider*>(c);
        return {capsule->radius, capsule->height, 0.0f, 2.0f};
    }
    // Constant for meshes, so this comparison never flags them; syncCollider watches their dirty
    // flag and revision instead.
    default: return {0.0f, 0.0f, 0.0f, 3.0f};
    }
}

// Starts at the object itself and climbs. A body without a valid id is passed over, so a farther
// ancestor's body can take the collider.
RigidBody* nearestBody(SceneObject& object) {
    for (SceneObject* o = &object; o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody>(); rb && rb->id().valid()) return rb;
    return nullptr;
}

} // namespace

template <class T>
void PhysicsSystem::Roster<T>::add(T* t) {
    t->rosterIndex_ = items.size();
    items.emplace_back(t);
}

template <class T>
void PhysicsSystem::Roster<T>::remove(T* t) {
    // The slot must still hold this very component, so removing it twice, or before it was added,
    // makes no hole.
    if (t->rosterIndex_ < items.size() && items[t->rosterIndex_].get() == t) {
        items[t->rosterIndex_] = nullptr;
        ++holes;
    }
    t->rosterIndex_ = SIZE_MAX;
    // Closes up only when more than half the slots are holes: of 10 slots, 5 holes stay and the
    // sixth triggers it.
    if (holes * 2 <= items.size()) return;
    std::erase_if(items, [](const Ref<T>& r) { return !r; });
    // Erasing shifted the survivors, and remove finds a component by its stored index, so each
    // index is renewed.
    for (size_t i = 0; i < items.size(); ++i) items[i]->rosterIndex_ = i;
    holes = 0;
}

// Sets the body a collider is on, keeping it in that body's list (a copied component may
// arrive with a body already set).
void PhysicsSystem::attach(Collider* c, RigidBody* rb) {
    if (RigidBody* old = c->body_.get(); old && old != rb)
        std::erase_if(old->attached_, [c](const Ref<Collider>& r) { return !r || r.get() == c; });
    if (rb && std::find(rb->attached_.begin(), rb->attached_.end(), c) == rb->attached_.end())
        rb->attached_.emplace_back(c);
    c->body_ = rb;
}

int PhysicsSystem::kindOf(Collider* c) {
    // Negative means not classified yet. A type outside the four becomes kOther, for which
    // describe gives nothing, so it gets no physics collider.
    if (c->kind_ < 0)
        c->kind_ = dynamic_cast<BoxCollider*>(c)       ? kBox
                   : dynamic_cast<SphereCollider*>(c)  ? kSphere
                   : dynamic_cast<CapsuleCollider*>(c) ? kCapsule
                   : dynamic_cast<MeshCollider*>(c)    ? kMesh
                                                       : kOther;
    return c->kind_;
}

PhysicsSystem& PhysicsSystem::of(World& world) {
    if (auto* s = world.system<PhysicsSystem>()) return *s;
    return world.addSystem<PhysicsSystem>();
}

Collider* PhysicsSystem::colliderOf(ColliderId id) const {
    auto it = byUserId_.find(physics_.colliderUserId(id));
    return it == byUserId_.end() ? nullptr : it->second.get();
}

void PhysicsSystem::addBody(RigidBody* b) {
    BodyDesc desc;
    desc.type = b->isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    desc.position = b->transform().position();
    desc.rotation = b->transform().rotation();
    desc.mass = b->mass;
    // Drag is passed on as a damping fraction, so values outside 0 to 1 are cut to that range.
    desc.linearDamping = std::clamp(b->drag, 0.0f, 1.0f);
    desc.angularDamping = std::clamp(b->angularDrag, 0.0f, 1.0f);
    // A factor of 0 locks an axis: freezing only Y gives (1, 0, 1).
    desc.angularFactor = {b->freezeRotationX ? 0.0f : 1.0f, b->freezeRotationY ? 0.0f : 1.0f,
                          b->freezeRotationZ ? 0.0f : 1.0f};
    b->id_ = physics_.addBody(desc);
    // removeBody saves the linear velocity here, so a body taken out and added again goes on
    // moving.
    physics_.setLinearVelocity(b->id_, b->velocity_);
    physics_.setCollisionEnabled(b->id_, b->detectCollisions);
    // Noting the starting pose keeps the next syncBody from taking it for an edit.
    b->writtenPosition_ = desc.position;
    b->writtenRotation_ = desc.rotation;
    bodies_.add(b);
    // Colliders below may now belong to this body instead of a farther one or none.
    for (Collider* c : b->object().getComponentsInChildren<Collider>(true)) {
        c->attachDirty_ = true;
        // The body's id must be set by now, since nearestBody ignores bodies without one.
        // Colliders not in the physics world keep the flag and are built at a later sync.
        if (c->id_.valid()) syncCollider(c);
    }
}

void PhysicsSystem::removeBody(RigidBody* b) {
    // Has to be read while the body still exists in the physics world.
    if (b->id_.valid()) b->velocity_ = physics_.linearVelocity(b->id_);
    physics_.removeBody(b->id_);  // takes its colliders with it
    for (auto& ref : b->attached_)
        if (Collider* c = ref.get(); c && c->body_.get() == b) {
            // The fields are cleared by hand because attach would erase from the list being
            // walked. The dirty flag makes the next sync rebuild the collider on a farther body,
            // or as a static one.
            c->id_ = {};
            c->body_ = nullptr;
            c->attachDirty_ = true;
        }
    b->attached_.clear();
    b->id_ = {};
    bodies_.remove(b);
}

void PhysicsSystem::addCollider(Collider* c) {
    // Zero means no id yet. The id must be set before build, which passes it to the physics world.
    if (c->userId_ == 0) c->userId_ = nextUserId_++;
    byUserId_[c->userId_] = c;
    colliders_.add(c);
    attach(c, c->body_.get());
    c->attachDirty_ = true;
    build(c);
}

void PhysicsSystem::removeCollider(Collider* c) {
    if (c->id_.valid()) physics_.removeCollider(c->id_);
    c->id_ = {};
    attach(c, nullptr);
    // From here on, events and hits that still name this id find no component and are dropped.
    byUserId_.erase(c->userId_);
    colliders_.remove(c);
}

// Changes nothing on the component, so build and resize can share it. The body comes back through
// rb and is meaningful only when a description is returned.
std::optional<ColliderDesc> PhysicsSystem::describe(Collider* c, RigidBody*& rb) {
    Transform& t = c->transform();
    const glm::vec3 s = absScale(t);
    // Flat or zero scale (a pick-up before it pops up) has no shape yet; it is built once the
    // object has grown.
    if (!(s.x > 0.0f && s.y > 0.0f && s.z > 0.0f)) return std::nullopt;
    ColliderDesc desc;
    rb = nearestBody(c->object());
    const int kind = kindOf(c);
    if (kind == kBox) {
        // The component holds full edge lengths and the physics shape half ones: size (2, 1, 1) at
        // scale 3 gives (3, 1.5, 1.5).
        desc = ColliderDesc::box(glm::abs(static_cast<BoxCollider*>(c)->size) * 0.5f * s);
    } else if (kind == kSphere) {
        // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
        // becomes 1.
        desc = ColliderDesc::sphere(static_cast<SphereCollider*>(c)->radius * std::max({s.x, s.y, s.z}));
    } else if (kind == kCapsule) {
        auto* capsule = static_cast<CapsuleCollider*>(c);
        desc = ColliderDesc::capsule(capsule->radius * std::max(s.x, s.z), capsule->height * s.y);
    } else if (kind == kMesh) {
        auto* mesh = static_cast<MeshCollider*>(c);
        if (!mesh->mesh_ || mesh->mesh_->vertices.empty() || mesh->mesh_->triangleCount() == 0) return std::nullopt;
        desc = ColliderDesc::mesh(scaled(*mesh->mesh_, s), mesh->mesh_->allIndices());
        rb = nullptr;  // triangle meshes are static only
    } else {
        return std::nullopt;
    }

    // The centre offset is in the object's own space, so it is scaled, then rotated, then moved.
    const glm::vec3 worldPos = t.position() + t.rotation() * (c->center * s);
    const glm::quat worldRot = t.rotation();
    if (rb) {
        // On a body the pose is relative to it: with an unrotated body at (10, 0, 0), a collider
        // at (10, 2, 0) gets (0, 2, 0).
        const glm::quat inv = glm::inverse(rb->transform().rotation());
        desc.position = inv * (worldPos - rb->transform().position());
        desc.rotation = inv * worldRot;
    } else {
        desc.position = worldPos;
        desc.rotation = worldRot;
    }
    desc.layer = c->object().layer();
    desc.trigger = c->isTrigger;
    desc.userId = c->userId_;
    return desc;
}

void PhysicsSystem::placed(Collider* c) {
    Transform& t = c->transform();
    // Has to stay the same formula as in syncCollider, or a static collider that never moved would
    // be pushed again.
    c->placedPosition_ = t.position() + t.rotation() * (c->center * absScale(t));
    c->placedRotation_ = t.rotation();
}

void PhysicsSystem::build(Collider* c) {
    if (c->id_.valid()) physics_.removeCollider(c->id_);
    c->id_ = {};
    // These notes are taken before describe can fail. A collider with no usable shape is then not
    // retried at each sync, but only once its shape, centre, scale, mesh or attachment changes.
    c->attachDirty_ = false;
    c->builtShape_ = shapeOf(c, kindOf(c));
    c->builtCenter_ = c->center;
    c->builtScale_ = absScale(c->transform());
    if (kindOf(c) == kMesh) {
        auto* mesh = static_cast<MeshCollider*>(c);
        mesh->dirty_ = false;
        mesh->builtRevision_ = mesh->mesh_ ? mesh->mesh_->revision() : 0;
    }
    RigidBody* rb = nullptr;
    const std::optional<ColliderDesc> desc = describe(c, rb);
    if (!desc) return;
    // An empty body id makes a static collider placed in world space.
    c->id_ = physics_.addCollider(rb ? rb->id_ : BodyId{}, *desc);
    attach(c, rb);
    c->builtLayer_ = desc->layer;
    c->builtTrigger_ = desc->trigger;
    placed(c);
}

// An object growing in or shrinking away: the same collider at its new size, keeping its pairs.
bool PhysicsSystem::resize(Collider* c) {
    // Mesh vertices have the scale baked in, so a mesh always takes the full rebuild.
    if (!c->id_.valid() || kindOf(c) == kMesh) return false;
    RigidBody* rb = nullptr;
    const std::optional<ColliderDesc> desc = describe(c, rb);
    // Only the size and pose may differ here. A new body, layer or trigger state falls back to
    // build.
    if (!desc || rb != c->body_ || desc->layer != c->builtLayer_ || desc->trigger != c->builtTrigger_ ||
        !physics_.resizeCollider(c->id_, *desc))
        return false;
    // The next change is measured from this size: after a resize at 1.3, growth must pass 1.625.
    c->builtScale_ = absScale(c->transform());
    placed(c);
    return true;
}

void PhysicsSystem::syncCollider(Collider* c) {
    // The checks run from the widest update to the narrowest. A build covers all the later ones,
    // hence the early return.
    if (c->attachDirty_ || shapeOf(c, kindOf(c)) != c->builtShape_ || c->center != c->builtCenter_) {
        build(c);
        return;
    }
    if (rescaled(absScale(c->transform()), c->builtScale_)) {
        if (!resize(c)) build(c);
        return;
    }
    if (kindOf(c) == kMesh) {
        auto* mesh = static_cast<MeshCollider*>(c);
        // The dirty flag and the revision are separate signals, and either one is enough.
        const bool changed = mesh->dirty_ || (mesh->mesh_ && mesh->mesh_->revision() != mesh->builtRevision_);
        if (changed) {
            if (!c->id_.valid()) {
                build(c);
                return;
            }
            mesh->dirty_ = false;
            mesh->builtRevision_ = mesh->mesh_ ? mesh->mesh_->revision() : 0;
            if (mesh->mesh_)
                physics_.rebuildMesh(c->id_, scaled(*mesh->mesh_, absScale(c->transform())), mesh->mesh_->allIndices());
            else
                physics_.rebuildMesh(c->id_, {}, {});
        }
    }
    // Without a physics collider there is nothing to update, and build will read the layer and
    // trigger state afresh.
    if (!c->id_.valid()) return;
    if (c->object().layer() != c->builtLayer_) {
        c->builtLayer_ = c->object().layer();
        physics_.setColliderLayer(c->id_, c->builtLayer_);
    }
    if (c->isTrigger != c->builtTrigger_) {
        c->builtTrigger_ = c->isTrigger;
        physics_.setTrigger(c->id_, c->isTrigger);
    }
    // A collider on a body is posed relative to it and travels along, so only static ones are
    // moved here.
    if (!c->body_) {
        const Transform& t = c->transform();
        const glm::vec3 p = t.position() + t.rotation() * (c->center * absScale(t));
        const glm::quat q = t.rotation();
        if (moved(p, c->placedPosition_) || turned(q, c->placedRotation_)) {
            physics_.setColliderPose(c->id_, p, q);
            c->placedPosition_ = p;
            c->placedRotation_ = q;
        }
    }
}

void PhysicsSystem::syncBody(RigidBody* b) {
    const glm::vec3 p = b->transform().position();
    const glm::quat q = b->transform().rotation();
    // For a dynamic body the noted pose is the one the last step wrote, so only a transform
    // changed from outside gets through.
    if (!moved(p, b->writtenPosition_) && !turned(q, b->writtenRotation_)) return;
    if (physics_.isKinematic(b->id_)) {
        physics_.moveKinematic(b->id_, p, q);
    } else {
        physics_.setPosition(b->id_, p);
        physics_.setRotation(b->id_, q);
    }
    b->writtenPosition_ = p;
    b->writtenRotation_ = q;
}

void PhysicsSystem::sync() {
    for (size_t i = 0; i < bodies_.items.size(); ++i)
        if (RigidBody* b = bodies_.items[i].get(); b && b->id_.valid()) syncBody(b);
    // Colliders without a physics id are visited too, since this is where one that had no shape
    // gets built.
    for (size_t i = 0; i < colliders_.items.size(); ++i)
        if (Collider* c = colliders_.items[i].get()) syncCollider(c);
}

void PhysicsSystem::fixedStep(World&, float dt) {
    sync();
    physics_.step(dt);
    for (auto& ref : bodies_.items) {
        RigidBody* b = ref.get();
        // Kinematic bodies follow their transforms, so nothing is copied back for them.
        if (!b || !b->id_.valid() || physics_.isKinematic(b->id_)) continue;
        const glm::vec3 p = physics_.position(b->id_);
        const glm::quat q = physics_.rotation(b->id_);
        b->transform().setPosition(p);
        b->transform().setRotation(q);
        // Read back from the transform and not copied from p and q, so that rounding inside it is
        // not taken for an outside edit at the next sync.
        b->writtenPosition_ = b->transform().position();
        b->writtenRotation_ = b->transform().rotation();
    }
    // Copy: handlers may add or remove colliders.
    std::vector<TriggerEvent> events = physics_.triggerEvents();
    dropRebuildPairs(events);
    for (const TriggerEvent& e : events) deliver(e);
}

// A collider rebuilt with a new shape (its object grew, say) leaves and enters again as far as
// the world is concerned, but its component never stopped touching: an exit and an enter of the
// same pair of components within one step cancel out.
void PhysicsSystem::dropRebuildPairs(std::vector<TriggerEvent>& events) {
    // Exits waiting for their enter, by (trigger, other) the same way round, so trigger pairs
    // that come twice cancel twice. Hundreds of events a step need no pairwise scan.
    auto key = [](const TriggerEvent& e) { return std::make_pair(e.triggerUserId, e.otherUserId); };
    // Each enter cancels the oldest unused exit with its key, whichever of the two came first.
    // Exit (7, 3), enter (7, 3), enter (7, 5) leaves only the last.
    std::map<std::pair<uint64_t, uint64_t>, std::vector<size_t>> exits;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == TriggerEvent::Kind::Exit) exits[key(events[i])].push_back(i);
    if (exits.empty()) return;
    std::vector<bool> drop(events.size(), false);
    for (size_t j = 0; j < events.size(); ++j) {
        if (events[j].kind != TriggerEvent::Kind::Enter) continue;
        auto it = exits.find(key(events[j]));
        if (it == exits.end() || it->second.empty()) continue;
        drop[it->second.front()] = drop[j] = true;
        it->second.erase(it->second.begin());
    }
    // Closes the gaps in place, so the remaining events keep their order.
    size_t n = 0;
    for (size_t i = 0; i < events.size(); ++i)
        if (!drop[i]) events[n++] = events[i];
    events.resize(n);
}

// An event is dropped when either component is gone. When triggers with keys 4 and 9 meet, the
// event with 4 as trigger is delivered and its mirror image returns early.
void PhysicsSystem::deliver(const TriggerEvent& e) {
    auto a = byUserId_.find(e.triggerUserId);
    auto b = byUserId_.find(e.otherUserId);
    if (a == byUserId_.end() || b == byUserId_.end()) return;
    Collider* trigger = a->second.get();
    Collider* other = b->second.get();
    if (!trigger || !other) return;
    // Two triggers meeting come as two events; each pair is told once.
    if (other->isTrigger && e.other.key() < e.trigger.key()) return;
    const bool enter = e.kind == TriggerEvent::Kind::Enter;

    // Each side hears of the other, on the collider's object and on its body's object.
    auto tell = [enter](SceneObject& object, Collider& about) {
        if (!object.activeInHierarchy()) return;
        const auto& list = object.components();
        // Goes by index and reads the size again each time, because a handler may add components
        // and so move the list's storage.
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            if (!c->created_ || c->destroyRequested_) continue;
            if (enter)
                c->onTriggerEnter(about);
            else
                c->onTriggerExit(about);
        }
    };
    // Destruction waits for the end of the frame, so both stay valid through the handlers.
    auto both = [&](Collider* self, Collider* peer) {
        SceneObject& own = self->object();
        tell(own, *peer);
        // The body's object is told only if it is a different one, so no component hears the same
        // event twice from one side.
        if (RigidBody* rb = self->attachedBody(); rb && &rb->object() != &own) tell(rb->object(), *peer);
    };
    both(trigger, other);
    both(other, trigger);
}

std::optional<RaycastHit> PhysicsSystem::toHit(const std::optional<PhysicsHit>& hit) const {
    if (!hit) return std::nullopt;
    auto it = byUserId_.find(hit->colliderUserId);
    // A hit whose component is no longer known counts as a miss.
    if (it == byUserId_.end() || !it->second) return std::nullopt;
    RaycastHit out;
    out.collider = it->second.get();
    out.object = &out.collider->object();
    out.body = out.collider->attachedBody();
    out.distance = hit->distance;
    out.point = hit->point;
    out.normal = hit->normal;
    return out;
}

void QuerySource::raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                             uint32_t mask, std::vector<std::optional<RaycastHit>>& out) const {
    // An override must also leave one entry per direction, because the caller reads that many.
    out.assign(directions.size(), std::nullopt);
    for (size_t i = 0; i < directions.size(); ++i) out[i] = raycast(origin, directions[i], maxDistance, mask);
}

void PhysicsSystem::addQuerySource(const QuerySource* source) {
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void PhysicsSystem::removeQuerySource(const QuerySource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

namespace {
// The strictly nearer hit wins; on a tie the one found first stays.
void keepNearer(std::optional<RaycastHit>& hit, const std::optional<RaycastHit>& other) {
    if (other && (!hit || other->distance < hit->distance)) hit = other;
}
} // namespace

template <class F>
void PhysicsSystem::nearer(std::optional<RaycastHit>& hit, F&& ask) const {
    // The physics world's hit is already in place, so it wins ties; among sources the earlier
    // registered one does.
    for (const QuerySource* s : sources_) keepNearer(hit, ask(*s));
}

std::optional<RaycastHit> PhysicsSystem::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                 const QueryFilter& filter) {
    std::optional<RaycastHit> hit = toHit(physics_.raycast(origin, direction, maxDistance, filter));
    // Sources receive only the layer mask; the rest of the filter applies to the physics world
    // alone.
    nearer(hit, [&](const QuerySource& s) { return s.raycast(origin, direction, maxDistance, filter.mask); });
    return hit;
}

std::vector<std::optional<RaycastHit>> PhysicsSystem::raycastFan(const glm::vec3& origin,
                                                                 const std::vector<glm::vec3>& directions,
                                                                 float maxDistance, const QueryFilter& filter) {
    std::vector<std::optional<RaycastHit>> out;
    out.reserve(directions.size());
    for (auto& h : physics_.raycastFan(origin, directions, maxDistance, filter)) out.push_back(toHit(std::move(h)));
    for (const QuerySource* s : sources_) {
        // The scratch list is shared by all fans of this system, so two must not run at the same
        // time.
        s->raycastFan(origin, directions, maxDistance, filter.mask, fanScratch_);
        for (size_t i = 0; i < directions.size(); ++i) keepNearer(out[i], fanScratch_[i]);
    }
    return out;
}

std::optional<RaycastHit> PhysicsSystem::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                    float maxDistance, const QueryFilter& filter) {
    std::optional<RaycastHit> hit = toHit(physics_.sphereCast(origin, radius, direction, maxDistance, filter));
    nearer(hit, [&](const QuerySource& s) { return s.sphereCast(origin, radius, direction, maxDistance, filter.mask); });
    return hit;
}

std::optional<RaycastHit> PhysicsSystem::boxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                                                 const glm::quat& rotation, const glm::vec3& direction,
                                                 float maxDistance, const QueryFilter& filter) {
    // Query sources offer no box query, so this sees only shapes in the physics world; dropCast
    // and overlapSphere are limited in the same way.
    return toHit(physics_.boxCast(center, halfExtents, rotation, direction, maxDistance, filter));
}

std::optional<RaycastHit> PhysicsSystem::dropCast(const glm::vec3& center, const glm::vec2& halfExtents,
                                                  const glm::quat& rotation, float maxDistance, const QueryFilter& filter) {
    return toHit(physics_.dropCast(center, halfExtents, rotation, maxDistance, filter));
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
    std::vector<Collider*> out;
    // Ids that no longer lead to a component are left out, so the result holds no null pointers.
    for (ColliderId id : physics_.overlapSphere(center, radius, filter))
        if (Collider* c = colliderOf(id)) out.push_back(c);
    return out;
}

} // namespace engine
