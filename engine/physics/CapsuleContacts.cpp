#include "engine/physics/CapsuleContacts.h"

#include "engine/physics/SegmentClosest.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace engine {
namespace {

constexpr btScalar kTouching = btScalar(1e-10);  // squared distance at which the core touches

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

btVector3 clampToBox(const btVector3& p, const btVector3& h) {
    return {btClamped(p.x(), -h.x(), h.x()), btClamped(p.y(), -h.y(), h.y()), btClamped(p.z(), -h.z(), h.z())};
}

// Whether segment p0-p1 meets the box of half extents h round the origin (slab test).
// The face of the box (axis * 2 + side) that p lies straight out from, or -1 when p is inside
// or beyond an edge or corner.
int faceOutside(const btVector3& p, const btVector3& h) {
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        if (p[i] >= -h[i] && p[i] <= h[i]) continue;
        if (face >= 0) return -1;
        face = i * 2 + (p[i] > h[i]);
    }
    return face;
}

} // namespace

CapsuleContactAlgorithm::CapsuleContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                                 btCollisionAlgorithmCreateFunc* fallback)
    : btActivatingCollisionAlgorithm(ci, a, b), manifold_(ci.m_manifold), fallback_(fallback) {}

CapsuleContactAlgorithm::~CapsuleContactAlgorithm() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleContactAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
}

void CapsuleContactAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                               const btDispatcherInfo& info, btManifoldResult* result) {
    if (!manifold_) {
        manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        ownManifold_ = true;
    }
    result->setPersistentManifold(manifold_);

    const bool capsuleFirst = a->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* capsuleWrap = capsuleFirst ? a : b;
    const btCollisionObjectWrapper* shapeWrap = capsuleFirst ? b : a;
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const btTransform& tc = capsuleWrap->getWorldTransform();
    const btVector3 half = tc.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btVector3 p0 = tc.getOrigin() - half, p1 = tc.getOrigin() + half;

    const Closest c = closest(shapeWrap, p0, p1);
    if (c.deep) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
        ci.m_manifold = manifold_;
        btCollisionAlgorithm* algo = fallback_->CreateCollisionAlgorithm(ci, a, b);
        algo->processCollision(a, b, info, result);
        algo->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algo);
    } else {
        addContacts(c, capsuleWrap, p0, p1, result);
    }
    // Points gathered on earlier steps that no longer hold go (the owner of a shared manifold
    // does this for it).
    if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
}

void CapsuleContactAlgorithm::addContacts(const Closest& c, const btCollisionObjectWrapper* capsuleWrap,
                                          const btVector3& p0, const btVector3& p1, btManifoldResult* result) {
    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const btScalar radius = capsule->getRadius() + c.margin;
    const btScalar threshold = manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    // Bullet wants the point on the manifold's second body, and the normal from it to the first.
    const bool capsuleIsBody0 = manifold_->getBody0() == capsuleWrap->getCollisionObject();
    auto contact = [&](const btVector3& seg, const btVector3& on) {
        btVector3 normal = seg - on;  // on the shape, toward the capsule
        const btScalar dist = normal.length();
        normal /= dist;
        const btScalar depth = dist - radius;
        if (depth >= threshold) return;
        const btVector3 onSurface = on + normal * c.margin;
        if (capsuleIsBody0)
            result->addContactPoint(normal, onSurface, depth);
        else
            result->addContactPoint(-normal, onSurface + normal * depth, depth);
    };
    contact(c.onSegment, c.onShape);
    // A capsule lying on the shape rests on both ends: the other end's contact too, as
    // Bullet's manifold would gather it over a few steps.
    if (c.atEnd) {
        const btScalar d0 = (p0 - c.end0).length2(), d1 = (p1 - c.end1).length2();
        if (d0 <= d1 && d1 > kTouching) contact(p1, c.end1);
        if (d0 > d1 && d0 > kTouching) contact(p0, c.end0);
    }
}

CapsuleContactAlgorithm::Closest CapsuleTriangleAlgorithm::closest(const btCollisionObjectWrapper* triangleWrap,
                                                                   const btVector3& p0, const btVector3& p1) const {
    const auto* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
    const btTransform& tt = triangleWrap->getWorldTransform();
    const btVector3 a = tt * triangle->m_vertices1[0], b = tt * triangle->m_vertices1[1], c = tt * triangle->m_vertices1[2];
    Closest out;
    out.margin = triangle->getMargin();

    // The segment through the triangle: deep penetration, for Bullet's algorithm to resolve.
    bool through = false;
    const btVector3 n = (b - a).cross(c - a);
    if (n.length2() > btScalar(1e-12)) {
        const btScalar s0 = n.dot(p0 - a), s1 = n.dot(p1 - a);
        if ((s0 <= 0 && s1 >= 0) || (s0 >= 0 && s1 <= 0)) {
            const btVector3 x = s0 == s1 ? p0 : p0 + (p1 - p0) * (s0 / (s0 - s1));
            through = (closestOnTriangle(x, a, b, c) - x).length2() < kTouching;
        }
    }
    // Closest points: an end of the segment against the face, or the segment against an edge.
    out.end0 = closestOnTriangle(p0, a, b, c);
    out.end1 = closestOnTriangle(p1, a, b, c);
    const btScalar d0 = (p0 - out.end0).length2(), d1 = (p1 - out.end1).length2();
    out.onSegment = d0 <= d1 ? p0 : p1;
    out.onShape = d0 <= d1 ? out.end0 : out.end1;
    btScalar best = btMin(d0, d1);
    const btVector3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& e : edges) {
        btVector3 s, t;
        closestOnSegments(p0, p1, *e[0], *e[1], s, t);
        const btScalar d = (s - t).length2();
        if (d < best) {
            best = d;
            out.onSegment = s;
            out.onShape = t;
            out.atEnd = false;
        }
    }
    out.deep = through || best < kTouching;
    return out;
}

// The box as Bullet sizes it (margin included), with sharp edges: a capsule on a face meets
// it where Bullet's rounded box would.
CapsuleContactAlgorithm::Closest CapsuleBoxAlgorithm::closest(const btCollisionObjectWrapper* boxWrap,
                                                              const btVector3& p0, const btVector3& p1) const {
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& tb = boxWrap->getWorldTransform();
    const btVector3 h = box->getHalfExtentsWithMargin();
    const btVector3 q0 = tb.invXform(p0), q1 = tb.invXform(p1);
    Closest out;
    btScalar enter = 0, leave = 1;
    int axis;
    if (clipToBox(q0, q1 - q0, h, enter, leave, axis)) {
        out.deep = true;
        return out;
    }
    // Closest points: an end of the segment against the box, or the segment against an edge
    // (where it runs beside a face, an edge of that face is as near as the face).
    const btVector3 c0 = clampToBox(q0, h), c1 = clampToBox(q1, h);
    const btScalar d0 = (q0 - c0).length2(), d1 = (q1 - c1).length2();
    btVector3 onSegment = d0 <= d1 ? q0 : q1, onShape = d0 <= d1 ? c0 : c1;
    btScalar best = btMin(d0, d1);
    // Both ends straight out from one face (a unit standing on the ground): the whole segment
    // is, and its nearer end is nearest. Otherwise the edges may be nearer.
    const int face = faceOutside(q0, h);
    const bool overFace = face >= 0 && face == faceOutside(q1, h);
    for (int axis = 0; axis < 3 && !overFace; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            btVector3 e0, e1;
            e0[axis] = -h[axis];
            e1[axis] = h[axis];
            e0[u] = e1[u] = corner & 1 ? h[u] : -h[u];
            e0[v] = e1[v] = corner & 2 ? h[v] : -h[v];
            btVector3 s, t;
            closestOnSegments(q0, q1, e0, e1, s, t);
            const btScalar d = (s - t).length2();
            if (d < best) {
                best = d;
                onSegment = s;
                onShape = t;
                out.atEnd = false;
            }
        }
    }
    out.deep = best < kTouching;
    out.onSegment = tb * onSegment;
    out.onShape = tb * onShape;
    out.end0 = tb * c0;
    out.end1 = tb * c1;
    return out;
}

} // namespace engine
