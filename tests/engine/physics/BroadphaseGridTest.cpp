/*
 * Checks the grid broadphase against a scan of every box. Crowd owns the objects and the
 * broadphase their proxies live in; expected() tests each proxy's stored bounds in turn, found()
 * asks the grid, and both sort by pointer so that the order of the answers does not matter. The
 * test runs once with all boxes near and once with some far off, alternating batches of random
 * changes with five queries. One seeded generator feeds sizes, places, changes and queries, so an
 * added or reordered draw alters everything after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BroadphaseGrid.h"

using engine::GridBroadphase;

namespace {

// A crowd of small boxes and a few wide ones, moved, made and removed in random order between
// queries: the grid must find exactly the boxes the tree holds that meet a query.
struct Crowd {
    btDefaultCollisionConfiguration config;
    // Each member takes a pointer to one declared above it, so the order of declaration matters
    // for building and for teardown.
    btCollisionDispatcher dispatcher{&config};
    btHashedOverlappingPairCache pairs;
    GridBroadphase broadphase{&pairs};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::mt19937 random{7};
    bool farOnes = false;  // one box in fifty far off: the grid's cells must grow to hold them

    ~Crowd() {
        // The proxies belong to the broadphase, which is still alive here because members are
        // destroyed after this body has run.
        for (auto& o : objects) broadphase.destroyProxy(o->getBroadphaseHandle(), &dispatcher);
    }

    btVector3 point(float spread) {
        std::uniform_real_distribution<float> at(-spread, spread);
        // Height gets a tenth of the spread, so a spread of 40 keeps centres within 4 of y = 0 and
        // the crowd lies nearly flat.
        return {at(random), at(random) * 0.1f, at(random)};
    }
    btVector3 size() {
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        if (kind == 0) return {12.0f, 1.0f, 0.5f};  // wide along x
        if (kind == 1) return {0.5f, 1.0f, 9.0f};   // along z
        std::uniform_real_distribution<float> s(0.1f, 1.9f);
        return {s(random), s(random), s(random)};
    }
    void add() {
        auto o = std::make_unique<btCollisionObject>();
        // With farOnes off the second draw is skipped, so the two runs follow different random
        // sequences from the same seed.
        const bool far = farOnes && std::uniform_int_distribution<int>(0, 49)(random) == 0;
        const btVector3 c = point(far ? 5000.0f : 40.0f);
        const btVector3 h = size() * 0.5f;
        o->setBroadphaseHandle(broadphase.createProxy(c - h, c + h, BOX_SHAPE_PROXYTYPE, o.get(), 1, -1, &dispatcher));
        objects.push_back(std::move(o));
    }
    void move(size_t i) {
        btBroadphaseProxy* p = objects[i]->getBroadphaseHandle();
        const btVector3 step = point(1.5f);
        // Shifting both corners by one step keeps the box's size, and steps add up from the
        // proxy's current bounds.
        broadphase.setAabb(p, p->m_aabbMin + step, p->m_aabbMax + step, &dispatcher);
    }
    void remove(size_t i) {
        // The handle is read from the object, so the proxy must go before erase() frees that
        // object.
        broadphase.destroyProxy(objects[i]->getBroadphaseHandle(), &dispatcher);
        objects.erase(objects.begin() + long(i));
    }
    std::vector<const btBroadphaseProxy*> expected(const btVector3& lo, const btVector3& hi) {
        std::vector<const btBroadphaseProxy*> out;
        for (auto& o : objects) {
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            // Boxes that merely touch count as meeting, so the grid has to include them too.
            if (TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, lo, hi)) out.push_back(p);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<const btBroadphaseProxy*> found(const btVector3& lo, const btVector3& hi) {
        std::vector<const btBroadphaseProxy*> out;
        broadphase.query(lo, hi, [&](const btBroadphaseProxy* p) { out.push_back(p); });
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(BroadphaseGridTest, FindsWhatMeetsAQueryThroughMovesArrivalsAndRemovals) {
    for (const bool farOnes : {false, true}) {
        SCOPED_TRACE(farOnes ? "with boxes far off" : "all near");
        Crowd crowd;
        crowd.farOnes = farOnes;
        EXPECT_TRUE(crowd.found({-1, -1, -1}, {1, 1, 1}).empty()) << "an empty broadphase";
        for (int i = 0; i < 600; ++i) crowd.add();
        int queries = 0, hits = 0;
        for (int round = 0; round < 200; ++round) {
            // Mostly a few changes (they stay on the short list), now and then a crowd of them.
            const int changes = round % 10 == 0 ? 300 : std::uniform_int_distribution<int>(0, 6)(crowd.random);
            for (int c = 0; c < changes; ++c) {
                const int what = std::uniform_int_distribution<int>(0, 9)(crowd.random);
                // Removal stops at 100 objects, so size() - 1 cannot wrap round.
                const size_t i = std::uniform_int_distribution<size_t>(0, crowd.objects.size() - 1)(crowd.random);
                if (what == 0) crowd.add();
                else if (what == 1 && crowd.objects.size() > 100) crowd.remove(i);
                else crowd.move(i);
            }
            for (int q = 0; q < 5; ++q) {
                const btVector3 c = crowd.point(45.0f);
                const btVector3 h = btVector3(1, 1, 1) * std::uniform_real_distribution<float>(0.05f, 8.0f)(crowd.random);
                const auto want = crowd.expected(c - h, c + h);
                ASSERT_EQ(crowd.found(c - h, c + h), want) << "round " << round << ", query " << q;
                ++queries;
                hits += int(want.size());
            }
        }
        if (farOnes) {
            const btBroadphaseProxy* far = nullptr;
            for (auto& o : crowd.objects)
                if (o->getBroadphaseHandle()->m_aabbMin.x() > 1000.0f) far = o->getBroadphaseHandle();
            ASSERT_NE(far, nullptr);
            // Random queries reach at most 53 from the origin along x (45 + 8), so this box needs
            // its own: a query of no size at its lowest corner, which still touches it.
            EXPECT_EQ(crowd.found(far->m_aabbMin, far->m_aabbMin), crowd.expected(far->m_aabbMin, far->m_aabbMin));
        }
        EXPECT_GT(hits, queries) << "the queries should meet boxes, or they test nothing";
        EXPECT_LT(crowd.broadphase.grid.rebuilds(), 60) << "small changes should not copy the grid again";
    }
}

}  // namespace
