#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/PairCache.h"

using engine::PairCache;

namespace {

// Two broadphases fed the same moves, one on Bullet's own cache: the pair lists must match slot
// for slot, since the order of pairs decides the order of every later narrow phase and solve.
struct Twin {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btHashedOverlappingPairCache plainCache;
    PairCache keptCache;
    btDbvtBroadphase plain{&plainCache};
    btDbvtBroadphase kept{&keptCache};
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> proxies;

    static std::pair<btVector3, btVector3> box(const btVector3& c) {
        const btVector3 h(0.3f, 0.3f, 0.3f);
        return {c - h, c + h};
    }
    void add(const btVector3& c) {
        auto [lo, hi] = box(c);
        proxies.emplace_back(plain.createProxy(lo, hi, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher),
                             kept.createProxy(lo, hi, SPHERE_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    void move(size_t i, const btVector3& c) {
        auto [lo, hi] = box(c);
        plain.setAabb(proxies[i].first, lo, hi, &dispatcher);
        kept.setAabb(proxies[i].second, lo, hi, &dispatcher);
    }
    void remove(size_t i) {
        plainCache.cleanProxyFromPairs(proxies[i].first, &dispatcher);
        keptCache.cleanProxyFromPairs(proxies[i].second, &dispatcher);
        plain.destroyProxy(proxies[i].first, &dispatcher);
        kept.destroyProxy(proxies[i].second, &dispatcher);
        proxies.erase(proxies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void step() {
        plain.calculateOverlappingPairs(&dispatcher);
        kept.calculateOverlappingPairs(&dispatcher);
    }
    // Pairs by the proxies' ids, slot by slot.
    static std::vector<std::pair<int, int>> ids(btOverlappingPairCache& cache) {
        std::vector<std::pair<int, int>> out;
        auto& pairs = cache.getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
        return out;
    }
    ~Twin() {
        while (!proxies.empty()) remove(proxies.size() - 1);
    }
};

TEST(PairCache, KeepsBulletsPairOrderThroughACrowdComingAndGoing) {
    Twin t;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-3.0f, 3.0f), nudge(-0.15f, 0.15f);
    std::vector<btVector3> where;
    for (int i = 0; i < 150; ++i) {
        where.emplace_back(at(rng), 0.0f, at(rng));
        t.add(where.back());
    }
    t.step();
    ASSERT_GT(t.plainCache.getNumOverlappingPairs(), 300);  // a real crowd, many pairs each
    for (int round = 0; round < 60; ++round) {
        for (size_t i = 0; i < where.size(); ++i) {
            where[i] += btVector3(nudge(rng), 0.0f, nudge(rng));
            t.move(i, where[i]);
        }
        // Some fall, from anywhere in the list, and as many new ones enlist.
        for (int k = 0; k < 4; ++k) {
            const size_t i = std::uniform_int_distribution<size_t>(0, where.size() - 1)(rng);
            t.remove(i);
            where.erase(where.begin() + static_cast<std::ptrdiff_t>(i));
            where.emplace_back(at(rng), 0.0f, at(rng));
            t.add(where.back());
        }
        t.step();
        ASSERT_EQ(Twin::ids(t.plainCache), Twin::ids(t.keptCache)) << "round " << round;
    }
    // Everything gone: nothing left behind.
    while (!t.proxies.empty()) t.remove(0);
    EXPECT_EQ(t.keptCache.getNumOverlappingPairs(), 0);
}

} // namespace
