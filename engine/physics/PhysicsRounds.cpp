/*
 * Reduces spheres and capsules to one form, a segment with a radius, so that a single exact ray
 * test serves both. An object's shape is turned into such rounds in world space, each tied to its
 * collider record, and any other shape makes the conversion fail. The ray test then works on the
 * rounds alone.
 */
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

bool PhysicsWorld::Impl::round(const btCollisionShape* s, const btTransform& t, Round& out) {
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out.a = out.b = t.getOrigin();
        out.radius = static_cast<const btSphereShape*>(s)->getRadius();
        return true;
    }
    if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCapsuleShape*>(s);
        // Half height reaches the cap centres, not the tips: half height 1 and radius 0.5 give a
        // segment 2 long and a capsule 3 long.
        const btVector3 h = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
        out.a = t.getOrigin() - h;
        out.b = t.getOrigin() + h;
        out.radius = c->getRadius();
        return true;
    }
    return false;
}

bool PhysicsWorld::Impl::rounds(const btCollisionObject* o, Round* out, int& n) const {
    // The count means something only when the result is true: a lone shape that fails still leaves
    // n at 1.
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
    // Child i of the compound must belong to childSlots[i], so differing counts are refused.
    if (count > kMaxRounds || size_t(count) != b.childSlots.size()) return false;
    for (int i = 0; i < count; ++i) {
        out[i].collider = &colliders[b.childSlots[size_t(i)]];
        if (!round(compound->getChildShape(i), o->getWorldTransform() * compound->getChildTransform(i), out[i]))
            return false;
    }
    n = count;
    return true;
}

btVector3 PhysicsWorld::Impl::closestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
    const btVector3 m = b - a;
    const btScalar len2 = m.length2();
    if (len2 <= btScalar(1e-12)) return a;
    return a + m * btClamped((p - a).dot(m) / len2, btScalar(0), btScalar(1));
}

// Returns the distance to the first surface met, or -1 both for a miss and for a start inside. The
// direction must have unit length, as the cap equation leaves out its square.
btScalar PhysicsWorld::Impl::rayRound(const btVector3& from, const btVector3& dir, const Round& r) {
    const btScalar r2 = r.radius * r.radius;
    if ((from - closestOnSegment(r.a, r.b, from)).length2() < r2) return -1;
    btScalar best = -1;
    auto keep = [&](btScalar t) {
        if (t >= 0 && (best < 0 || t < best)) best = t;
    };
    auto sphere = [&](const btVector3& c) {
        const btVector3 oc = from - c;
        // With the centre 5 ahead and radius 1, b is -5, k is 24 and disc is 1, so the hit is at
        // 4.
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
        // A ray along the axis has a near zero and can only enter through a cap.
        if (a > btScalar(1e-12) && disc >= 0) {
            const btScalar t = (-b - btSqrt(disc)) / a;
            const btScalar s = (from + dir * t - r.a).dot(m) / h2;
            if (s >= 0 && s <= 1) keep(t);
        }
    }
    return best;
}

} // namespace engine
