#pragma once
// Bullet's broadphase, with its boxes also copied into a flat grid over x and z for the many
// small queries a frame makes (ray fans, shape casts). A walk of Bullet's dynamic tree reads
// nodes scattered over the heap; a query here reads a few runs of neighbouring cells.
// The copy follows the broadphase: a box that moves or appears after the copy was made goes on
// a short list that every query reads, and when the list grows long the copy is made again at
// the next query, once a step in practice. Internal to the physics world.
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

namespace engine {

class BroadphaseGrid {
public:
    explicit BroadphaseGrid(btScalar cell = 2) : cell_(cell), size_(cell), inverse_(1 / cell) {}

    // What the broadphase reports. The proxies' client objects are Bullet collision objects:
    // the grid keeps each one's place in the copy in its third user index.
    void moved(const btBroadphaseProxy* proxy);  // made, or its box changed
    void gone(const btBroadphaseProxy* proxy);

    // Calls visit(proxy) once for every proxy of `tree` whose box meets [lo, hi].
    template <class Visit>
    void query(const btDbvtBroadphase& tree, const btVector3& lo, const btVector3& hi, Visit&& visit) {
        if (!valid_) rebuild(tree);
        auto meets = [&](uint32_t i) {
            return !stale_[i] && TestAabbAgainstAabb2(entries_[i].lo, entries_[i].hi, lo, hi);
        };
        for (uint32_t i = 0; i < wide_; ++i)
            if (meets(i)) visit(entries_[i].proxy);
        if (nx_ > 0) {
            // A box lies in the cell of its low corner and spans at most one cell.
            const int x0 = column(lo.x() - size_), x1 = column(hi.x());
            const int z0 = row(lo.z() - size_), z1 = row(hi.z());
            for (int z = z0; z <= z1; ++z)
                for (uint32_t i = starts_[size_t(z) * nx_ + x0], end = starts_[size_t(z) * nx_ + x1 + 1]; i < end; ++i)
                    if (meets(i)) visit(entries_[i].proxy);
        }
        for (const btBroadphaseProxy* p : fresh_)
            if (TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, lo, hi)) visit(p);
    }

    // Copies made so far, for tests.
    int rebuilds() const { return rebuilds_; }

private:
    struct Entry {
        btVector3 lo, hi;
        const btBroadphaseProxy* proxy;
    };
    static constexpr size_t kMaxFresh = 64;
    static constexpr int kMaxSide = 1024;  // cells a side: boxes spread farther get bigger cells

    void rebuild(const btDbvtBroadphase& tree);
    int index(const btBroadphaseProxy* proxy) const;
    void forget(const btBroadphaseProxy* proxy);
    int column(btScalar x) const { return clampCell((x - originX_) * inverse_, nx_); }
    int row(btScalar z) const { return clampCell((z - originZ_) * inverse_, nz_); }
    static int clampCell(btScalar at, int n) {
        if (!(at > 0)) return 0;  // NaN too
        return at >= btScalar(n - 1) ? n - 1 : int(at);
    }

    btScalar cell_;            // the widest box a cell holds
    btScalar size_, inverse_;  // a cell's side in this copy: at least cell_
    btScalar originX_ = 0, originZ_ = 0;
    int nx_ = 0, nz_ = 0;
    bool valid_ = false;
    int rebuilds_ = 0;
    uint32_t wide_ = 0;             // entries [0, wide_) are too big for a cell
    std::vector<Entry> entries_;    // the wide ones, then the rest cell by cell
    std::vector<uint32_t> starts_;  // cell c's entries: [starts_[c], starts_[c + 1])
    std::vector<uint8_t> stale_;    // moved or gone since the copy
    std::vector<const btBroadphaseProxy*> fresh_;
    std::vector<Entry> scratch_;
    std::vector<uint32_t> next_;
};

// The dynamic-tree broadphase, telling its grid of every change of a box.
//
// Its step is Bullet's own but for the trees' refresh: Bullet's rotates a node above its
// parent when the parent lies higher in memory, so the trees' shape, and with it the order in
// which pairs and query hits come, depended on where the allocator put the nodes. Here the
// refresh re-inserts the same leaves without rotating, and one seed plays one game.
class GridBroadphase : public btDbvtBroadphase {
public:
    explicit GridBroadphase(btOverlappingPairCache* pairs) : btDbvtBroadphase(pairs) {}
    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                   int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    template <class Visit> void query(const btVector3& lo, const btVector3& hi, Visit&& visit) {
        grid.query(*this, lo, hi, visit);
    }

    BroadphaseGrid grid;
};

} // namespace engine
