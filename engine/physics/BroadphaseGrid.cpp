#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace engine {

namespace {
btCollisionObject* objectOf(const btBroadphaseProxy* p) { return static_cast<btCollisionObject*>(p->m_clientObject); }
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
        const Entry& e = entries_[size_t(i)];
        // Bullet re-boxes every awake body each step, mostly to the same box.
        if (!stale_[size_t(i)] && e.lo == proxy->m_aabbMin && e.hi == proxy->m_aabbMax) return;
        stale_[size_t(i)] = 1;
    }
    if (std::find(fresh_.begin(), fresh_.end(), proxy) != fresh_.end()) return;
    if (fresh_.size() >= kMaxFresh) {
        valid_ = false;
        fresh_.clear();
        return;
    }
    fresh_.push_back(proxy);
}

void BroadphaseGrid::gone(const btBroadphaseProxy* proxy) {
    if (!valid_) return;
    if (const int i = index(proxy); i >= 0) stale_[size_t(i)] = 1;
    forget(proxy);
}

void BroadphaseGrid::rebuild(const btDbvtBroadphase& tree) {
    ++rebuilds_;
    struct Leaves : btDbvt::ICollide {
        std::vector<Entry>* out;
        void Process(const btDbvtNode* leaf) override {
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
        for (auto it = split; it != scratch_.end(); ++it) ++starts_[cellOf(*it) + 1];
        for (size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
        next_.assign(starts_.begin(), starts_.end() - 1);
        for (auto it = split; it != scratch_.end(); ++it) entries_[wide_ + next_[cellOf(*it)]++] = *it;
        for (uint32_t& s : starts_) s += wide_;
    } else {
        // Only boxes no cell holds (or none): all of them are wide.
        std::copy(split, scratch_.end(), entries_.begin() + wide_);
        wide_ = uint32_t(entries_.size());
    }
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
    grid.gone(proxy);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi,
                             btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, lo, hi, dispatcher);
    grid.moved(proxy);
}

} // namespace engine
