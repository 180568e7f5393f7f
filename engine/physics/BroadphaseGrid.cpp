/*
 * Keeps a flat copy of the boxes in Bullet's two broadphase trees, sorted by cells over x and z. A
 * rebuild reads both trees and numbers the objects by their place in the copy. Between rebuilds
 * the broadphase subclass reports boxes that appear, change or go: the copied entry is marked
 * stale and the proxy is listed as fresh, until too many are fresh and the copy stops being valid.
 * The subclass also runs the pair-finding step itself, on the tree state it inherits from Bullet.
 */
#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace engine {

namespace {
btCollisionObject* objectOf(const btBroadphaseProxy* p) { return static_cast<btCollisionObject*>(p->m_clientObject); }

// The broadphase's stage lists, doubly linked through the proxies' links.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    // The item becomes the new head: links[0] is the previous proxy and links[1] the next. Its old
    // links are overwritten, so it must be out of its former list by now.
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}
void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    // An item without a predecessor must be the head of the list passed in. The item's own links
    // stay as they were.
    if (item->links[0]) item->links[0]->links[1] = item->links[1];
    else list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Re-inserts `passes` leaves, each found by the tree's walking path, which turns a bit every
// pass. Bullet's own refresh also swaps nodes by their addresses on the way down.
void refresh(btDbvt& tree, int passes) {
    if (!tree.m_root) return;
    for (; passes > 0; --passes) {
        btDbvtNode* node = tree.m_root;
        unsigned bit = 0;
        while (node->isinternal()) {
            // The low bits of m_opath choose the children from the root down: 5 (binary 101) goes
            // 1, 0, 1, and the next pass, 6, goes 0, 1, 1. Trees deeper than the bits of an
            // unsigned start over at bit 0.
            node = node->childs[(tree.m_opath >> bit) & 1];
            bit = (bit + 1) & (sizeof(unsigned) * 8 - 1);
        }
        tree.update(node);
        ++tree.m_opath;
    }
}

// New pairs of two leaves' proxies, as Bullet's step collects them.
struct PairCollector : btDbvt::ICollide {
    explicit PairCollector(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data), static_cast<btDbvtProxy*>(b->data));
        // Counts reports, including pairs the cache already holds. The pair check of the same step
        // uses it as the least number to look at.
        ++broadphase.m_newpairs;
    }
    btDbvtBroadphase& broadphase;
};
}  // namespace

int BroadphaseGrid::index(const btBroadphaseProxy* proxy) const {
    const int i = objectOf(proxy)->getUserIndex3();
    // The index may be left from an older copy: it counts only where it points back.
    return i >= 0 && size_t(i) < entries_.size() && entries_[size_t(i)].proxy == proxy ? i : -1;
}

void BroadphaseGrid::forget(const btBroadphaseProxy* proxy) {
    auto it = std::find(fresh_.begin(), fresh_.end(), proxy);
    if (it != fresh_.end()) fresh_.erase(it);
}

void BroadphaseGrid::moved(const btBroadphaseProxy* proxy) {
    if (!valid_) return;
    if (const int i = index(proxy); i >= 0) {
        // The comparison holds only for an entry not yet stale. A stale one goes on to the fresh
        // list even if its box is back where it was.
        const Entry& e = entries_[size_t(i)];
        // Bullet re-boxes every awake body each step, mostly to the same box.
        if (!stale_[size_t(i)] && e.lo == proxy->m_aabbMin && e.hi == proxy->m_aabbMax) return;
        stale_[size_t(i)] = 1;
    }
    if (std::find(fresh_.begin(), fresh_.end(), proxy) != fresh_.end()) return;
    // A full list gives up the whole copy. From then on changes need no tracking, because the next
    // rebuild reads all boxes anew.
    if (fresh_.size() >= kMaxFresh) {
        valid_ = false;
        fresh_.clear();
        return;
    }
    fresh_.push_back(proxy);
}

void BroadphaseGrid::gone(const btBroadphaseProxy* proxy) {
    if (!valid_) return;
    // The mark also matters if a new proxy gets the freed address: the old entry would seem to be
    // its own, and an equal box would keep it off the fresh list.
    if (const int i = index(proxy); i >= 0) stale_[size_t(i)] = 1;
    forget(proxy);
}

void BroadphaseGrid::rebuild(const btDbvtBroadphase& tree) {
    ++rebuilds_;
    struct Leaves : btDbvt::ICollide {
        std::vector<Entry>* out;
        void Process(const btDbvtNode* leaf) override {
            // Takes the proxy's own bounds, not the leaf's volume, which Bullet may have enlarged.
            // moved() compares with these same fields.
            const auto* p = static_cast<const btBroadphaseProxy*>(leaf->data);
            out->push_back({p->m_aabbMin, p->m_aabbMax, p});
        }
    } leaves;
    scratch_.clear();
    leaves.out = &scratch_;
    for (const btDbvt& set : tree.m_sets)
        if (set.m_root) btDbvt::enumLeaves(set.m_root, leaves);

    // Wide boxes first, kept apart; the rest by the cell of their low corner.
    auto wide = [&](const Entry& e) { return e.hi.x() - e.lo.x() > cell_ || e.hi.z() - e.lo.z() > cell_; };
    // Being stable, the split keeps the trees' leaf order within both groups.
    const auto split = std::stable_partition(scratch_.begin(), scratch_.end(), wide);
    wide_ = uint32_t(split - scratch_.begin());
    btScalar minX = BT_LARGE_FLOAT, minZ = BT_LARGE_FLOAT, maxX = -BT_LARGE_FLOAT, maxZ = -BT_LARGE_FLOAT;
    for (auto it = split; it != scratch_.end(); ++it) {
        minX = std::min(minX, it->lo.x());
        minZ = std::min(minZ, it->lo.z());
        maxX = std::max(maxX, it->lo.x());
        maxZ = std::max(maxZ, it->lo.z());
    }
    nx_ = nz_ = 0;
    starts_.clear();
    if (split != scratch_.end() && std::isfinite(minX) && std::isfinite(minZ) && std::isfinite(maxX) &&
        std::isfinite(maxZ)) {
        originX_ = minX;
        originZ_ = minZ;
        // Cells grow when the low corners spread too far for kMaxSide cells. If cell_ were 4 and
        // kMaxSide 64, a spread of 630 would give cells of 10 and int(63) + 1 = 64 columns. Cells
        // are never smaller than cell_, so a box that is not wide reaches at most into the next
        // cell on each axis.
        size_ = std::max({cell_, (maxX - minX) / (kMaxSide - 1), (maxZ - minZ) / (kMaxSide - 1)});
        inverse_ = 1 / size_;
        nx_ = std::min(int((maxX - minX) * inverse_) + 1, kMaxSide);
        nz_ = std::min(int((maxZ - minZ) * inverse_) + 1, kMaxSide);
        starts_.assign(size_t(nx_) * nz_ + 1, 0);
    }
    entries_.resize(scratch_.size());
    std::copy(scratch_.begin(), split, entries_.begin());
    if (nx_ > 0) {
        // Counting sort by cell.
        auto cellOf = [&](const Entry& e) { return size_t(row(e.lo.z())) * nx_ + column(e.lo.x()); };
        // Counts go one place up so that the sums become starts. Cells with 2, 0 and 1 boxes give
        // 0, 2, 0, 1, then 0, 2, 2, 3; with 5 wide boxes in front, finally 5, 7, 7, 8. Cell c runs
        // from starts_[c] up to starts_[c + 1].
        for (auto it = split; it != scratch_.end(); ++it) ++starts_[cellOf(*it) + 1];
        for (size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
        // A separate write position per cell, so that placing the boxes leaves starts_ intact.
        next_.assign(starts_.begin(), starts_.end() - 1);
        for (auto it = split; it != scratch_.end(); ++it) entries_[wide_ + next_[cellOf(*it)]++] = *it;
        for (uint32_t& s : starts_) s += wide_;
    } else {
        // Only boxes no cell holds (or none): all of them are wide.
        std::copy(split, scratch_.end(), entries_.begin() + wide_);
        wide_ = uint32_t(entries_.size());
    }
    // index() depends on this number matching the entry's place, so it is written only once the
    // order is final.
    for (size_t i = 0; i < entries_.size(); ++i) objectOf(entries_[i].proxy)->setUserIndex3(int(i));
    stale_.assign(entries_.size(), 0);
    fresh_.clear();
    valid_ = true;
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user,
                                               int group, int mask, btDispatcher* dispatcher) {
    btBroadphaseProxy* p = btDbvtBroadphase::createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
    grid.moved(p);
    return p;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Must come first: the grid still reads the proxy, which the base call gives up.
    grid.gone(proxy);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // At least one pass, plus a percentage of the leaves: 250 leaves at 10 percent make 26.
    refresh(m_sets[DYNAMIC_SET], 1 + (m_sets[DYNAMIC_SET].m_leaves * m_dupdates) / 100);
    if (m_fixedleft) {
        const int count = 1 + (m_sets[FIXED_SET].m_leaves * m_fupdates) / 100;
        refresh(m_sets[FIXED_SET], count);
        m_fixedleft = std::max(0, m_fixedleft - count);
    }
    // Proxies that kept still for a round of stages move to the fixed tree.
    m_stageCurrent = (m_stageCurrent + 1) % STAGECOUNT;
    if (btDbvtProxy* current = m_stageRoots[m_stageCurrent]) {
        do {
            // Read before listAppend overwrites the link.
            btDbvtProxy* next = current->links[1];
            listRemove(current, m_stageRoots[current->stage]);
            listAppend(current, m_stageRoots[STAGECOUNT]);
            m_sets[DYNAMIC_SET].remove(current->leaf);
            const btDbvtVolume box = btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax);
            current->leaf = m_sets[FIXED_SET].insert(box, current);
            current->stage = STAGECOUNT;
            current = next;
        } while (current);
        // The fixed tree has new leaves, so a full round of refreshing starts over, spread across
        // the coming steps.
        m_fixedleft = m_sets[FIXED_SET].m_leaves;
        m_needcleanup = true;
    }
    if (m_deferedcollide) {
        PairCollector collector(*this);
        // Dynamic leaves are tested against fixed ones, then among themselves. Two fixed leaves
        // are not tested against each other here.
        m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[FIXED_SET].m_root, collector);
        m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[DYNAMIC_SET].m_root, collector);
    }
    // A share of the pairs is checked every step; those whose boxes parted go.
    if (m_needcleanup) {
        btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
        if (pairs.size() > 0) {
            // With 50 pairs, 10 percent and m_newpairs at 1, this checks 5.
            int n = std::min(pairs.size(), std::max(m_newpairs, (pairs.size() * m_cupdates) / 100));
            for (int i = 0; i < n; ++i) {
                btBroadphasePair& p = pairs[(m_cid + i) % pairs.size()];
                auto* a = static_cast<btDbvtProxy*>(p.m_pProxy0);
                auto* b = static_cast<btDbvtProxy*>(p.m_pProxy1);
                if (!Intersect(a->leaf->volume, b->leaf->volume)) {
                    m_paircache->removeOverlappingPair(a, b, dispatcher);
                    // Removal puts another pair in the freed place, so the same i is looked at
                    // again. Lowering n along with the pair count also ends the loop before the
                    // modulo could divide by zero.
                    --n;
                    --i;
                }
            }
            // The next check goes on where this one stopped, so the share moves round the whole
            // array.
            m_cid = pairs.size() > 0 ? (m_cid + n) % pairs.size() : 0;
        }
    }
    ++m_pid;
    m_newpairs = 1;
    m_needcleanup = false;
    m_updates_ratio = m_updates_call > 0 ? m_updates_done / btScalar(m_updates_call) : 0;
    // Halving both counters lets older steps fade from the ratio.
    m_updates_done /= 2;
    m_updates_call /= 2;
    performDeferredRemoval(dispatcher);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi,
                             btDispatcher* dispatcher) {
    // The base call stores the new bounds in the proxy, and moved() compares those with the copy,
    // so the order matters.
    btDbvtBroadphase::setAabb(proxy, lo, hi, dispatcher);
    grid.moved(proxy);
}

} // namespace engine
