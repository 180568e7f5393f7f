/*
 * Hands out slots and generations to tracked things, reusing freed slots, and redirects Refs after
 * a clone. Clone contexts form a stack through `previous_`, so they must end in the reverse order
 * of their creation.
 */
#include "engine/runtime/Ref.h"

namespace engine {
namespace {
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> f;
    return f;
}
} // namespace

CloneContext* CloneContext::active_ = nullptr;

Tracked::Tracked() {
    auto& g = generations();
    auto& free = freeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(g.size());
        g.push_back(1);  // generation 0 never names anything
    }
    generation_ = g[slot_];
}

Tracked::Tracked(const Tracked&) : Tracked() {}

Tracked::~Tracked() {
    auto& g = generations();
    auto& free = freeSlots();
    // A Ref holding slot 5, generation 1 reads as absent once the slot is at 2, even after a new
    // thing takes slot 5.
    ++g[slot_];
    free.push_back(slot_);
}

CloneContext::CloneContext() : previous_(active_) { active_ = this; }

CloneContext::~CloneContext() { active_ = previous_; }

void CloneContext::remap() {
    // Remapping assigns Refs, which must not be noted again.
    CloneContext* saved = active_;
    active_ = nullptr;
    for (RefBase* ref : refs_) {
        auto it = mapping_.find(ref->ptr_);
        // The map is keyed by address, which a new object may have inherited from a dead target;
        // the generation check keeps such a stale Ref from being redirected.
        if (it != mapping_.end() && Tracked::alive(ref->slot_, ref->generation_)) ref->set(it->second);
    }
    refs_.clear();
    active_ = saved;
}

} // namespace engine
