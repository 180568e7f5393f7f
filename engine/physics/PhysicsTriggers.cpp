/*
 * Splits broadphase pairs into solid contacts and trigger tests, and turns the trigger tests into
 * Enter and Exit events. Bullet calls nearCallback for a pair, near passes trigger pairs on to
 * testTriggerPair, and the contacts found there stay in the dispatcher's manifolds. triggerPass
 * then reads those manifolds, adds them to what is already in found, and compares the sum with the
 * overlaps of the pass before. Exits of removed colliders take a second way, from dropOverlaps
 * through pending.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <iterator>

namespace engine {

void PhysicsWorld::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    static_cast<Dispatcher&>(d).impl->near(pair, info);
}

void PhysicsWorld::Impl::near(btBroadphasePair& pair, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!isTriggerObject(a) && !isTriggerObject(b)) {
        // No contact without a dynamic side; a pinned (kinematic) body keeps its manifolds
        // for when it is let go.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
        btCollisionDispatcher::defaultNearCallback(pair, *dispatcher, info);
        return;
    }
    testTriggerPair(pair.m_algorithm, a, b, info);
}

void PhysicsWorld::Impl::testTriggerPair(btCollisionAlgorithm*& algorithm, const btCollisionObject* a, const btCollisionObject* b,
                     const btDispatcherInfo& info) {
    // With neither side awake the old manifolds stay as they are, so triggerPass still sees the
    // overlap and sends no false Exit. A pair without an algorithm is tested even when both sleep.
    if (algorithm && !awake(a) && !awake(b)) return;
    btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    if (!algorithm) {
        algorithm = dispatcher->findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!algorithm) return;
    } else {
        // Only what this test finds counts: no contact points kept from earlier steps.
        pairManifolds.resize(0);
        // Bullet appends to this shared array, hence the resize before it.
        algorithm->getAllContactManifolds(pairManifolds);
        for (int i = 0; i < pairManifolds.size(); ++i) pairManifolds[i]->clearManifold();
    }
    btManifoldResult result(&wa, &wb);
    algorithm->processCollision(&wa, &wb, info, &result);
}

void PhysicsWorld::Impl::triggerPass() {
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (m->getNumContacts() == 0 || (!isTriggerObject(a) && !isTriggerObject(b))) continue;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Bullet also keeps points where the shapes are still apart; a gap wider than
            // kTouchSlop does not count as touching.
            if (pt.getDistance() > kTouchSlop) continue;
            ColliderRec* ca = colliderOfHit(a, nullptr, pt.m_index0);
            ColliderRec* cb = colliderOfHit(b, nullptr, pt.m_index1);
            if (!ca || !cb) continue;
            // Two triggers that meet give two entries, one for each as the trigger side.
            if (ca->trigger && meets(*ca, *cb)) found.push_back({ca->id(), cb->id()});
            if (cb->trigger && meets(*cb, *ca)) found.push_back({cb->id(), ca->id()});
        }
    }
    // Several contact points of one pair give equal entries, and set_difference needs both ranges
    // sorted. overlaps is sorted because it is an earlier found, and dropOverlaps keeps its order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());

    events.clear();
    events.swap(pending);
    changed.clear();
    // With overlaps {A, B} and found {B, C}, A gets an Exit, C an Enter, and B no event.
    std::set_difference(overlaps.begin(), overlaps.end(), found.begin(), found.end(), std::back_inserter(changed));
    for (const Overlap& o : changed) events.push_back(event(TriggerEvent::Kind::Exit, o));
    changed.clear();
    std::set_difference(found.begin(), found.end(), overlaps.begin(), overlaps.end(), std::back_inserter(changed));
    for (const Overlap& o : changed) events.push_back(event(TriggerEvent::Kind::Enter, o));
    overlaps.swap(found);
}

bool PhysicsWorld::Impl::meets(const ColliderRec& trig, const ColliderRec& other) const {
    return trig.live && other.live && trig.enabled && other.enabled && &trig != &other &&
           layers.layersCollide(trig.layer, other.layer);
}

TriggerEvent PhysicsWorld::Impl::event(TriggerEvent::Kind kind, const Overlap& o) {
    TriggerEvent e;
    e.kind = kind;
    e.trigger = o.trigger;
    e.other = o.other;
    if (const ColliderRec* t = collider(o.trigger)) e.triggerUserId = t->userId;
    if (const ColliderRec* c = collider(o.other)) e.otherUserId = c->userId;
    return e;
}

// Must run while the record is still filled in, because event() looks up the user ids. The Exit
// waits in pending for the next triggerPass; erasing the overlap here keeps that pass from
// reporting it twice.
void PhysicsWorld::Impl::dropOverlaps(const ColliderRec& c) {
    const ColliderId id = c.id();
    auto gone = [&](const Overlap& o) { return o.trigger == id || o.other == id; };
    for (const Overlap& o : overlaps)
        if (gone(o)) pending.push_back(event(TriggerEvent::Kind::Exit, o));
    overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(), gone), overlaps.end());
}

} // namespace engine
