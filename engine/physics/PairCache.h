#pragma once
// Bullet finds the pairs of a proxy that leaves the broadphase by scanning every pair, twice
// per object removed. With thousands of pairs and objects leaving every frame that adds up, so
// this cache also keeps each proxy's partners. Pairs leave in the order Bullet's scan would
// take them, so the pair list, and with it every later step, stays as Bullet would have it.
// Internal to the physics world.
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace engine {

class PairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    int slotOf(btBroadphaseProxy* a, btBroadphaseProxy* b);
    void unlink(btBroadphaseProxy* a, btBroadphaseProxy* b);

    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
    std::vector<int> slots_;
};

} // namespace engine
