/*
 * Answers rays, ray fans, shape sweeps, flat drops and sphere overlaps. The public queries turn
 * away unusable input, call flushMoved and then search the broadphase, where queryMayHit drops
 * whole objects before any exact test. Exact tests report to a callback that keeps the nearest
 * collider passing queryAccepts, and its shrinking m_closestHitFraction shortens the search for
 * later candidates. `hit` turns the winner into a PhysicsHit. The overlap query instead collects
 * all the colliders it touches. raycastFan works in scratch lists owned by the Impl, which the
 * next fan clears.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/physics/DropFootprint.h"
#include "engine/physics/SegmentClosest.h"

namespace engine {

// The nearest hit of one ray so far.
struct PhysicsWorld::Impl::RayCallback : btCollisionWorld::RayResultCallback {
    Impl* impl;
    const QueryFilter& filter;
    ColliderRec* best = nullptr;
    btVector3 normal;
    RayCallback(Impl* i, const QueryFilter& f) : impl(i), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->queryMayHit(proxy, filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a child of a compound, Bullet sets the shape part to -1 and puts the child's index
        // in m_triangleIndex. In a mesh hit the same field is a real triangle number, which says
        // nothing about the collider, so -1 is passed on instead.
        const int part =
            r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart < 0 ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = impl->colliderOfHit(r.m_collisionObject, nullptr, part);
        // Returning the old fraction tells Bullet that nothing changed, so a refused collider does
        // not hide one behind it. On a tie the hit found first stays.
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
struct PhysicsWorld::Impl::Ray {
    // `inverse` and `signs` are worked out once for the many box tests a ray goes through; `dir`
    // must be unit length, so that a distance along it is a fraction times `length`.
    btVector3 from, to, dir, inverse;
    unsigned signs[3];
    btScalar length;
    btTransform fromT, toT;

    Ray(const btVector3& origin, const btVector3& unitDir, btScalar len)
        : from(origin), to(origin + unitDir * len), dir(unitDir), length(len),
          fromT(btQuaternion::getIdentity(), origin), toT(btQuaternion::getIdentity(), origin + unitDir * len) {
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero. For dir (0.6,
            // -0.8, 0) the inverse is about (1.67, -1.25, huge) and the signs are 0, 1, 0.
            inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < 0;
        }
    }
};

// Nearest hit of one moving shape. Bullet's casts fill it through addSingleResult, and `drop` also
// writes its closed-form hits straight into the fields, so both kinds compete on the same
// fraction.
struct PhysicsWorld::Impl::SweepCallback : btCollisionWorld::ConvexResultCallback {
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
        // Taken as a world position despite its name: `hit` copies it into the result without a
        // transform.
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

bool PhysicsWorld::Impl::queryMayHit(const btBroadphaseProxy* p, const QueryFilter& f) {
    // These two tests read only the proxy's filter bits, the group as layers and bit 0 of the mask
    // as the trigger mark, so most of the work on unwanted objects is spared.
    if ((uint32_t(p->m_collisionFilterGroup) & f.mask) == 0) return false;
    if ((p->m_collisionFilterMask & 1) && !f.includeTriggers) return false;
    return queryMayHit(static_cast<const btCollisionObject*>(p->m_clientObject), f);
}

bool PhysicsWorld::Impl::queryMayHit(const btCollisionObject* obj, const QueryFilter& f) {
    const ObjectInfo i = info(obj);
    if (i.trigger && !f.includeTriggers) return false;
    // The generation must match too, or a new body in a reused slot would be ignored by an old id.
    // The index is compared first, so `bodies` is read only at the slot being ignored.
    if (f.ignoreBody.valid() && i.body == f.ignoreBody.index && bodies[i.body].generation == f.ignoreBody.generation)
        return false;
    // One shared layer is enough to let the object through; queryAccepts checks the layer of the
    // collider actually hit.
    return (i.layerBits & f.mask) != 0;
}

bool PhysicsWorld::Impl::queryAccepts(const ColliderRec* c, const QueryFilter& f) {
    // The last check, made per collider. It takes null, so a hit that maps to no collider is
    // simply dropped.
    return c && c->enabled && (f.mask >> c->layer & 1u) && (f.includeTriggers || !c->trigger);
}

// Builds the public result from a winning collider. `dir` must be unit length, because it replaces
// a missing normal and decides which way the normal faces.
PhysicsHit PhysicsWorld::Impl::hit(const ColliderRec& c, float distance, const btVector3& point, btVector3 normal,
               const glm::vec3& dir) {
    PhysicsHit h;
    h.collider = c.id();
    h.colliderUserId = c.userId;
    // A collider without a body leaves the result's body id at its invalid default.
    if (const BodyRec* b = bodyOf(c)) {
        h.body = b->id();
        h.bodyUserId = b->userId;
    }
    h.distance = distance;
    h.point = toGlm(point);
    glm::vec3 n = toGlm(normal);
    const float len = glm::length(n);
    // A normal too short to normalize becomes the reverse of the cast. One that points along the
    // cast is flipped: for a cast down, (0, -2, 0) becomes (0, -1, 0) and then (0, 1, 0).
    n = len > 1e-6f ? n / len : -dir;
    if (glm::dot(n, dir) > 0) n = -n;
    h.normal = n;
    return h;
}

// Fallback for shapes that have no exact test here: Bullet's own ray test, reporting through the
// callback's addSingleResult.
void PhysicsWorld::Impl::rayGeneral(const btCollisionObject* obj, const Ray& ray, RayCallback& cb) {
    btCollisionWorld::rayTestSingle(ray.fromT, ray.toT, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                    obj->getWorldTransform(), cb);
}

// Moves a convex shape along a straight line at a fixed rotation and returns its nearest hit.
// sphereCast and boxCast both end here.
std::optional<PhysicsHit> PhysicsWorld::Impl::sweep(const btConvexShape& shape, const glm::vec3& origin, const glm::quat& rotation,
                                const glm::vec3& direction, float maxDistance, const QueryFilter& filter) {
    const auto q = unitRotation(rotation);
    const float len = glm::length(direction);
    // The direction is checked before it is divided by its length. The negated comparison also
    // refuses a NaN distance, while an infinite one passes and is cut to kMaxCastDistance below.
    if (!q || !finite(origin) || !finite(direction) || len < 1e-6f || !(maxDistance > 0)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const float dist = std::min(maxDistance, kMaxCastDistance);
    SweepCallback cb(this, filter);
    flushMoved(false);
    const btTransform from = toBt(origin, *q), to = toBt(origin + dir * dist, *q);
    btVector3 lo, hi, lo2, hi2;
    shape.getAabb(from, lo, hi);
    shape.getAabb(to, lo2, hi2);
    // The rotation stays fixed, so the box round the start and end boxes holds the shape at every
    // moment between.
    lo.setMin(lo2);
    hi.setMax(hi2);
    // All candidates report to the one callback, so a hit at fraction 0.25 makes later ones at
    // 0.25 or beyond lose.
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
    // Fractions refer to the clamped distance: 0.25 of 8 units is a move of 2.
    return hit(*cb.best, cb.m_closestHitFraction * dist, cb.point, cb.normal, dir);
}

// Drops a flat rectangle straight down. Meshes and spheres are solved by DropFootprint and other
// shapes by a Bullet cast of a thin box, all sharing one callback so that the nearest wins
// whatever its kind.
std::optional<PhysicsHit> PhysicsWorld::Impl::drop(const glm::vec3& center, const glm::vec2& half, const glm::quat& rotation,
                                                   float maxDistance, const QueryFilter& filter) {
    const auto q = unitRotation(rotation);
    // Zero half sizes are allowed, which makes the rectangle a line or a point. NaN fails the
    // comparisons, and the sum is infinite if either half is.
    if (!q || !finite(center) || !(half.x >= 0) || !(half.y >= 0) || !std::isfinite(half.x + half.y) ||
        !(maxDistance > 0))
        return std::nullopt;
    const float dist = std::min(maxDistance, kMaxCastDistance);
    flushMoved(false);
    const DropFootprint f(toBt(center), toBt(*q * glm::vec3(1, 0, 0)), half.x, half.y, dist);
    SweepCallback cb(this, filter);
    // Puts a closed-form contact through the same rules as SweepCallback: reach, filter, start
    // overlap, then nearest. A point 4 below the start of a 10-unit drop has fraction 0.4.
    auto offer = [&](ColliderRec* c, const btVector3& point, const btVector3& normal) {
        const btScalar fall = f.fall(point.y());
        if (fall < 0 || !queryAccepts(c, filter)) return;
        const btScalar fraction = fall / dist;
        if (fraction <= kStartOverlap || fraction >= cb.m_closestHitFraction) return;
        cb.m_closestHitFraction = fraction;
        cb.best = c;
        cb.point = point;
        cb.normal = normal;
    };
    const glm::vec3 h = glm::max(glm::vec3(half.x, 0.0f, half.y), glm::vec3(1e-4f));
    btBoxShape slab(toBt(h));
    // Bullet's box keeps its margin inside the half extents, so the margin has to stay below the
    // thinnest one. Here h.y is raised from 0 to 1e-4, which gives a margin of 5e-5.
    slab.setMargin(std::min(0.04f, glm::min(h.x, glm::min(h.y, h.z)) * 0.5f));
    const btTransform from = toBt(center, *q), to = toBt(center - glm::vec3(0, dist, 0), *q);
    auto test = [&](const btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            // One collider stands for the whole mesh, so it is looked up once and not per
            // triangle.
            ColliderRec* c = colliderOfHit(o, shape, -1);
            struct Triangles : btTriangleCallback {
                // A local struct cannot capture variables, so what processTriangle needs is handed
                // over as pointers. They stay good because the walk ends before `test` returns.
                const btTransform* pose;
                const DropFootprint* f;
                ColliderRec* c;
                const decltype(offer)* found;
                void processTriangle(btVector3* t, int, int) override {
                    // Triangles arrive in the mesh's frame, while the footprint works in world
                    // space.
                    const btVector3 w[3] = {(*pose)(t[0]), (*pose)(t[1]), (*pose)(t[2])};
                    btVector3 point, normal;
                    if (f->highest(w, point, normal)) (*found)(c, point, normal);
                }
            } triangles;
            triangles.pose = &pose;
            triangles.f = &f;
            triangles.c = c;
            triangles.found = &offer;
            // The column's box in the mesh's own frame.
            const btTransform back = pose.inverse();
            // Starts inside out, so the first corner sets both bounds.
            btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
            for (int i = 0; i < 8; ++i) {
                // The low three bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z. All
                // eight are needed because a turned mesh can make any of them an extreme.
                const btVector3 corner(i & 1 ? f.hi.x() : f.lo.x(), i & 2 ? f.hi.y() : f.lo.y(), i & 4 ? f.hi.z() : f.lo.z());
                const btVector3 local = back(corner);
                lo.setMin(local);
                hi.setMax(local);
            }
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&triangles, lo, hi);
        } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            btVector3 point, normal;
            if (f.highest(pose.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), point, normal))
                offer(colliderOfHit(o, shape, -1), point, normal);
        } else {
            // Bullet's cast reports to the same `cb`, so it also competes with the contacts
            // `offer` has accepted.
            btCollisionWorld::objectQuerySingle(&slab, from, to, const_cast<btCollisionObject*>(o), shape, pose, cb, 0);
        }
    };
    broadphase->query(f.lo, f.hi, [&](const btBroadphaseProxy* p) {
        if (cb.needsCollision(const_cast<btBroadphaseProxy*>(p))) test(static_cast<const btCollisionObject*>(p->m_clientObject));
    });
    if (!cb.best) return std::nullopt;
    // The cast direction is straight down, so `hit` returns a normal that does not point below the
    // horizontal.
    return hit(*cb.best, cb.m_closestHitFraction * dist, cb.point, cb.normal, glm::vec3(0, -1, 0));
}

// ---- queries ---------------------------------------------------------------------------------

// Tests one ray against one object the broadphase found near it (and queryMayHit let by).
// Spheres and capsules are met here: Bullet's general convex cast costs some twenty times as
// much per body.
void PhysicsWorld::Impl::rayObject(const btCollisionObject* obj, const Ray& ray, RayCallback& cb) {
    Round parts[kMaxRounds];
    int n = 0;
    // The order matters: the exact tests come first, and rayBoxes returns false only when it has
    // tested nothing, so no shape is tested twice.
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
        // The second user index is a collider slot for an object marked kColliderObject and a body
        // slot otherwise.
        if (obj->getUserIndex() == kColliderObject) {
            c = &colliders[obj->getUserIndex2()];
        } else if (const BodyRec& b = bodies[obj->getUserIndex2()]; b.childSlots.size() == 1) {
            c = &colliders[b.childSlots[0]];
        }
        // A body whose single shape cannot be tied to exactly one collider is left to the general
        // test.
        if (!c) return false;
        rayBox(obj, *static_cast<const btBoxShape*>(s), obj->getWorldTransform(), *c, ray, cb);
        return true;
    }
    if (obj->getUserIndex() == kColliderObject || s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
    const auto* compound = static_cast<const btCompoundShape*>(s);
    const BodyRec& b = bodies[obj->getUserIndex2()];
    const int count = compound->getNumChildShapes();
    // Child i of the compound is paired with childSlots[i], which makes sense only while the
    // counts agree.
    if (size_t(count) != b.childSlots.size()) return false;
    // All children are checked before the first is tested, so a mixed body is handed on whole.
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
    // The margin is part of the box's size, so the half extents are read with it included.
    const btVector3 h = box.getHalfExtentsWithMargin();
    // The pose is rigid, so distances along the ray are the same in the box's frame, and the
    // transposed basis is the inverse rotation.
    const btVector3 from = t.invXform(ray.from);
    const btVector3 dir = t.getBasis().transpose() * ray.dir;
    // Clipping ends at the best hit so far: with length 10 and fraction 0.3, a box entered beyond
    // 3 is out.
    btScalar enter = 0, leave = ray.length * cb.m_closestHitFraction;
    int axis;
    if (!clipToBox(from, dir, h, enter, leave, axis)) return;
    // No entry: the ray starts inside, and looks past the box as Bullet's ray tests do.
    if (axis < 0 || enter / ray.length >= cb.m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    // The normal faces back along the entry axis: a ray moving towards +x enters by the -x face,
    // so its normal is -1 on x.
    normal[axis] = dir[axis] > 0 ? -1 : 1;
    cb.m_closestHitFraction = enter / ray.length;
    cb.m_collisionObject = obj;
    cb.best = const_cast<ColliderRec*>(&c);
    cb.normal = t.getBasis() * normal;
}

// Tests a ray against an object's round parts, each filtered on its own, since the parts of one
// object may belong to different colliders.
void PhysicsWorld::Impl::rayRounds(const btCollisionObject* obj, const Round* parts, int n, const Ray& ray,
                                   RayCallback& cb) {
    for (int i = 0; i < n; ++i) {
        if (!queryAccepts(parts[i].collider, cb.filter)) continue;
        const btScalar t = rayRound(ray.from, ray.dir, parts[i]);
        // A negative or NaN distance counts as a miss, and an equal one does not replace the hit
        // already held.
        if (!(t >= 0) || t / ray.length >= cb.m_closestHitFraction) continue;
        cb.m_closestHitFraction = t / ray.length;
        cb.m_collisionObject = obj;
        cb.best = const_cast<ColliderRec*>(parts[i].collider);
        const btVector3 p = ray.from + ray.dir * t;
        // Points from the nearest point of the part's segment out to the hit; it is not unit
        // length until `hit` normalizes it.
        cb.normal = p - closestOnSegment(parts[i].a, parts[i].b, p);
    }
}

std::optional<PhysicsHit> PhysicsWorld::Impl::rayHit(const Ray& ray, const RayCallback& cb, const glm::vec3& dir) {
    if (!cb.best) return std::nullopt;
    // `to` lies exactly `length` along the ray, so the same fraction gives both the point and the
    // distance.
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
        // Receives the objects whose boxes the tree walk meets and hands the ones the filter may
        // accept to the exact test.
        Impl* impl;
        const Impl::Ray* ray;
        Impl::RayCallback* cb;
        bool process(const btBroadphaseProxy* proxy) override {
            if (impl->queryMayHit(proxy, cb->filter))
                impl->rayObject(static_cast<const btCollisionObject*>(proxy->m_clientObject), *ray, *cb);
            // True keeps the walk going; objects come in tree order, so the first hit need not be
            // the nearest.
            return true;
        }
    } walk;
    walk.impl = &m;
    walk.ray = &ray;
    walk.cb = &cb;
    // Bullet's tree walk reads these fields from the callback, so they must be filled before
    // rayTest is called.
    for (int i = 0; i < 3; ++i) {
        walk.m_rayDirectionInverse[i] = ray.inverse[i];
        walk.m_signs[i] = ray.signs[i];
    }
    // The direction is unit length, so the limit along the ray is its length in world units.
    walk.m_lambda_max = ray.length;
    m.broadphase->rayTest(ray.from, ray.to, walk);
    btVector3 lo = ray.from, hi = ray.from;
    lo.setMin(ray.to);
    hi.setMax(ray.to);
    return m.rayHit(ray, cb, dir);
}

// Casts many rays from one origin. Entry i of the result belongs to directions[i], and an unusable
// direction leaves its entry empty without affecting the others.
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
        // A zero or non-finite direction must not reach the shared box, where one NaN or infinity
        // could spoil the search for all rays.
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
            // Clamping the origin into the box gives its nearest point: from x = 0, a box from 3
            // to 5 that spans the other axes gives 3. An origin inside gives 0.
            clamped.setMax(c.min);
            clamped.setMin(c.max);
            c.nearest = (clamped - from).length();
            // The search box has corners beyond the rays' reach, so objects found only there are
            // dropped.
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
            // The list is sorted, so no later box can be nearer either. With a best hit at 4, a
            // box starting at 6 ends this ray's search.
            if (c.nearest > ray.length * cb.m_closestHitFraction) break;
            btScalar enter = 0;
            const btVector3 bounds[2] = {c.min, c.max};
            // A cheap box test, cut off at the best hit, before any exact work on the object.
            if (!btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, enter, 0, ray.length * cb.m_closestHitFraction))
                continue;
            // `first` is -1 until some ray reaches the object, -2 when it has no round form, and
            // otherwise the start of its parts in fanRounds. The parts are worked out once and
            // shared by the remaining rays.
            if (c.first == -1) {
                Impl::Round parts[Impl::kMaxRounds];
                if (m.rounds(c.obj, parts, c.n)) {
                    // An index and not a pointer, because fanRounds may reallocate as later
                    // objects add their parts.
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
    // Zero, negative, NaN and infinite radii all give no hit.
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
    // Half extents of 0.5 give a margin of 0.04; a side of 1e-4 brings it down to 5e-5, still
    // inside the box.
    box.setMargin(std::min(0.04f, glm::min(h.x, glm::min(h.y, h.z)) * 0.5f));
    return impl_->sweep(box, center, rotation, direction, maxDistance, filter);
}

// `halfExtents.x` runs along the rectangle's own x axis and `halfExtents.y` along the horizontal
// axis across it.
std::optional<PhysicsHit> PhysicsWorld::dropCast(const glm::vec3& center, const glm::vec2& halfExtents,
                                                 const glm::quat& rotation, float maxDistance,
                                                 const QueryFilter& filter) const {
    return impl_->drop(center, halfExtents, rotation, maxDistance, filter);
}

// Returns the colliders a sphere touches, without duplicates and ordered by index, then
// generation.
std::vector<ColliderId> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius,
                                                    const QueryFilter& filter) const {
    Impl& m = *impl_;
    std::vector<ColliderId> found;
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return found;
    btSphereShape sphere(radius);
    // The probe lives on the stack and is never added to the world; contactTest only compares it
    // with the objects there.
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
            // The distance is negative when the shapes overlap and positive across a gap, so a
            // near miss within kTouchSlop still counts as touching.
            if (cp.getDistance() > kTouchSlop) return 0;
            // Bullet may pass the probe on either side, and the part index has to come from the
            // same side as the other object.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
            ColliderRec* c = impl->colliderOfHit(w->getCollisionObject(), w->getCollisionShape(), firstIsProbe ? i1 : i0);
            if (impl->queryAccepts(c, filter)) out->push_back(c->id());
            return 0;
        }
    } cb(&m, filter, &probe, &found);
    m.flushMoved(false);
    m.world->contactTest(&probe, cb);
    // One collider can report several contact points, and std::unique drops only neighbouring
    // duplicates, so sorting has to come first. It also frees the result from the order in which
    // Bullet visits objects.
    std::sort(found.begin(), found.end(), [](ColliderId a, ColliderId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace engine
