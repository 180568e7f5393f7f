/*
 * Finds the contacts of one capsule and one triangle by measuring the capsule's core segment
 * against the triangle, and hands the pair to a fallback algorithm when the segment touches or
 * crosses it. The dispatcher builds the object through CreateFunc, then processCollision picks a
 * manifold, takes both shapes to world space, finds the nearest points and adds one or two
 * contacts. The manifold is kept between calls, and ownManifold_ decides who reports and releases
 * it.
 */
#include "engine/physics/CapsuleTriangleAlgorithm.h"

#include <new>

#include "engine/physics/SegmentClosest.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace engine {
namespace {

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    // The vertex and edge regions are tested first, each with an early return, so the code further
    // down can count on p lying outside the regions already tried.
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    // The edge tests divide by the edge's share of the way. With a = (0,0,0), b = (2,0,0), c =
    // (0,0,2) and p = (1,0,-1), d1 is 2, d3 is -2 and vc is -8, so the result is a + ab * 0.5 =
    // (1,0,0).
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only the face is left: va, vb and vc are the unscaled weights of a, b and c, and dividing by
    // their sum gives the projection of p.
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

} // namespace

btCollisionAlgorithm* CapsuleTriangleAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* capsule,
    const btCollisionObjectWrapper* triangle) {
    // The memory comes from the dispatcher, so the object must be ended by an explicit destructor
    // call and freeCollisionAlgorithm, never by delete.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleTriangleAlgorithm));
    return new (mem) CapsuleTriangleAlgorithm(ci, capsule, triangle, fallback);
}

CapsuleTriangleAlgorithm::CapsuleTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* capsule,
                                                   const btCollisionObjectWrapper* triangle,
                                                   btCollisionAlgorithmCreateFunc* fallback)
    : btActivatingCollisionAlgorithm(ci, capsule, triangle), manifold_(ci.m_manifold), fallback_(fallback) {}

CapsuleTriangleAlgorithm::~CapsuleTriangleAlgorithm() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleTriangleAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    // A shared manifold is left out, since it belongs to whoever passed it in.
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
}

void CapsuleTriangleAlgorithm::processCollision(const btCollisionObjectWrapper* capsuleWrap,
                                                const btCollisionObjectWrapper* triangleWrap,
                                                const btDispatcherInfo& info, btManifoldResult* result) {
    // Happens at most once per object: later calls reuse the manifold, so contact points can
    // persist from step to step.
    if (!manifold_) {
        manifold_ = m_dispatcher->getNewManifold(capsuleWrap->getCollisionObject(), triangleWrap->getCollisionObject());
        ownManifold_ = true;
    }
    // Must come before either path below, as both write their points through result.
    result->setPersistentManifold(manifold_);

    const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto* triangle = static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape());
    const btTransform& tc = capsuleWrap->getWorldTransform();
    const btTransform& tt = triangleWrap->getWorldTransform();
    // Bullet's half height leaves out the caps, so p0 and p1 are the centres of the two end
    // spheres.
    const btVector3 half = tc.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btVector3 p0 = tc.getOrigin() - half, p1 = tc.getOrigin() + half;
    const btVector3 a = tt * triangle->m_vertices1[0], b = tt * triangle->m_vertices1[1], c = tt * triangle->m_vertices1[2];

    // The segment through the triangle: deep penetration, for Bullet's algorithm to resolve.
    bool through = false;
    const btVector3 n = (b - a).cross(c - a);
    // A triangle with almost no area has no usable normal; the edge distances below still cover
    // it.
    if (n.length2() > btScalar(1e-12)) {
        const btScalar s0 = n.dot(p0 - a), s1 = n.dot(p1 - a);
        if ((s0 <= 0 && s1 >= 0) || (s0 >= 0 && s1 <= 0)) {
            // Equal values here mean both are zero, the segment lying in the plane, and the
            // division would be 0/0. Otherwise s0 = -1 and s1 = 3 put the crossing at 0.25 of the
            // way from p0.
            const btVector3 x = s0 == s1 ? p0 : p0 + (p1 - p0) * (s0 / (s0 - s1));
            through = (closestOnTriangle(x, a, b, c) - x).length2() < btScalar(1e-10);
        }
    }
    // Closest points: an end of the segment against the face, or the segment against an edge.
    const btVector3 end0 = closestOnTriangle(p0, a, b, c), end1 = closestOnTriangle(p1, a, b, c);
    const btScalar d0 = (p0 - end0).length2(), d1 = (p1 - end1).length2();
    btVector3 onSeg = d0 <= d1 ? p0 : p1, onTri = d0 <= d1 ? end0 : end1;
    btScalar best = btMin(d0, d1);
    bool atEnd = true;
    const btVector3* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    for (const auto& e : edges) {
        btVector3 s, t;
        closestOnSegments(p0, p1, *e[0], *e[1], s, t);
        const btScalar d = (s - t).length2();
        // Strictly less, so an edge that only ties with an end leaves atEnd set and the second
        // contact possible.
        if (d < best) {
            best = d;
            onSeg = s;
            onTri = t;
            atEnd = false;
        }
    }
    if (through || best < btScalar(1e-10)) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
        // The fallback works on the same manifold, and lives only for this call.
        ci.m_manifold = manifold_;
        btCollisionAlgorithm* algo = fallback_->CreateCollisionAlgorithm(ci, capsuleWrap, triangleWrap);
        algo->processCollision(capsuleWrap, triangleWrap, info, result);
        algo->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algo);
        return;
    }

    const btScalar radius = capsule->getRadius() + triangle->getMargin();
    const btScalar threshold = manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    auto contact = [&](const btVector3& seg, const btVector3& tri) {
        btVector3 normal = seg - tri;  // on the triangle, toward the capsule
        const btScalar dist = normal.length();
        normal /= dist;
        // Negative when the surfaces overlap: radius 0.5, margin 0.04 and distance 0.5 give -0.04.
        // Small positive gaps under the threshold are added too.
        const btScalar depth = dist - radius;
        if (depth < threshold) result->addContactPoint(normal, tri + normal * triangle->getMargin(), depth);
    };
    contact(onSeg, onTri);
    // A capsule lying on the triangle rests on both ends: the other end's contact too, as
    // Bullet's manifold would gather it over a few steps.
    if (atEnd) {
        // The end not used above. Its distance must not be zero, because contact divides by it to
        // get the normal.
        if (d0 <= d1 && d1 > btScalar(1e-10)) contact(p1, end1);
        if (d0 > d1 && d0 > btScalar(1e-10)) contact(p0, end0);
    }
}

} // namespace engine
