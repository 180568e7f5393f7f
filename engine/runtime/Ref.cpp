#include "engine/runtime/Ref.h"

namespace engine {
namespace {
struct SlotTable {
    std::vector<uint32_t> generations;
    std::vector<uint32_t> freeSlots;
};
SlotTable& table() {
    static SlotTable t;
    return t;
}
} // namespace

CloneContext* CloneContext::active_ = nullptr;

Tracked::Tracked() {
    auto& t = table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(1);  // generation 0 never names anything
    }
    generation_ = t.generations[slot_];
}

Tracked::Tracked(const Tracked&) : Tracked() {}

Tracked::~Tracked() {
    auto& t = table();
    ++t.generations[slot_];
    t.freeSlots.push_back(slot_);
}

bool Tracked::alive(uint32_t slot, uint32_t generation) {
    const auto& t = table();
    return slot < t.generations.size() && t.generations[slot] == generation;
}

CloneContext::CloneContext() : previous_(active_) { active_ = this; }

CloneContext::~CloneContext() { active_ = previous_; }

void CloneContext::remap() {
    // Remapping assigns Refs, which must not be noted again.
    CloneContext* saved = active_;
    active_ = nullptr;
    for (RefBase* ref : refs_) {
        auto it = mapping_.find(ref->ptr_);
        if (it != mapping_.end() && Tracked::alive(ref->slot_, ref->generation_)) ref->set(it->second);
    }
    refs_.clear();
    active_ = saved;
}

} // namespace engine
