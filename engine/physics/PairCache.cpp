/*
 * Extends Bullet's hashed pair cache with a partner list per proxy, so the pairs of one proxy are
 * found by hash lookups. Adding and removing go through the base class first, and the lists follow
 * only when the pair count changed. Both proxies of a pair list each other, and the two per-proxy
 * walks use the lists to reach pairs in slot order.
 */
#include "engine/physics/PairCache.h"

#include <algorithm>
#include <climits>

namespace engine {

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    // A pair that is filtered out or already present leaves the count alone; listing it again
    // would give a duplicate partner.
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() != before) {
        partners_[a].push_back(b);
        partners_[b].push_back(a);
    }
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() != before) {
        unlink(a, b);
        unlink(b, a);
    }
    return info;
}

// Bullet's clean-up scan visits the pairs in slot order and moves none.
void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    slots_.clear();
    for (btBroadphaseProxy* other : it->second)
        if (const int slot = slotOf(proxy, other); slot != INT_MAX) slots_.push_back(slot);
    std::sort(slots_.begin(), slots_.end());
    for (int slot : slots_) cleanOverlappingPair(getOverlappingPairArray()[slot], dispatcher);
}

// Bullet's scan: the pair in the lowest slot goes and the last pair moves into that slot,
// where the scan looks again.
void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    // A copy, because removeOverlappingPair edits the stored list through unlink and may erase its
    // map entry.
    std::vector<btBroadphaseProxy*> left = it->second;
    while (!left.empty()) {
        // Slots are looked up afresh in each round, since a removal can move another of this
        // proxy's pairs.
        auto lowest = std::min_element(left.begin(), left.end(), [&](btBroadphaseProxy* x, btBroadphaseProxy* y) {
            return slotOf(proxy, x) < slotOf(proxy, y);
        });
        btBroadphaseProxy* other = *lowest;
        left.erase(lowest);
        removeOverlappingPair(proxy, other, dispatcher);
    }
}

int PairCache::slotOf(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    btBroadphasePair* pair = findPair(a, b);
    // The slot is the pair's offset in the array, good only until the array next changes.
    return pair ? static_cast<int>(pair - &getOverlappingPairArray()[0]) : INT_MAX;
}

void PairCache::unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    auto it = partners_.find(a);
    if (it == partners_.end()) return;
    auto& list = it->second;
    if (auto at = std::find(list.begin(), list.end(), b); at != list.end()) {
        *at = list.back();
        // Overwriting with the last entry loses the list's order, which does no harm as both walks
        // order by slot.
        list.pop_back();
    }
    if (list.empty()) partners_.erase(it);
}

} // namespace engine
