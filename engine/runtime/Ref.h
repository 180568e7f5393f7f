#pragma once
// Generation-checked references to objects and components.
//
// Every object and component takes a slot in one table; when it is finally destroyed its
// slot's generation moves on, so every Ref to it reads as absent from then on. Refs are
// what anything keeps across frames; raw pointers are only for the duration of a call.
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// Base of everything a Ref can point at: holds its slot in the table.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&);  // a copy is a new thing with a slot of its own
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    // True while this thing still exists (not yet collected at the end of a frame). Inline:
    // every read of a Ref asks.
    static bool alive(uint32_t slot, uint32_t generation) {
        const auto& g = generations();
        return slot < g.size() && g[slot] == generation;
    }

private:
    // The generation of each slot, made on first use so that any static constructor may use it.
    static std::vector<uint32_t>& generations() {
        static std::vector<uint32_t> g;
        return g;
    }

    uint32_t slot_;
    uint32_t generation_;
};

class RefBase;

// While a subtree is being cloned, Refs copied into the clone are noted here so that those
// pointing inside the original subtree can be pointed at the matching clones afterwards.
class CloneContext {
public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    static CloneContext* active() { return active_; }
    void map(const Tracked* original, Tracked* clone) { mapping_[original] = clone; }
    void note(RefBase* ref) { refs_.insert(ref); }
    void forget(RefBase* ref) { refs_.erase(ref); }
    // Points every noted Ref whose target was cloned at that target's clone.
    void remap();

private:
    static CloneContext* active_;
    CloneContext* previous_;
    std::unordered_map<const Tracked*, Tracked*> mapping_;
    std::unordered_set<RefBase*> refs_;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Tracked* t) { set(t); }
    RefBase(const RefBase& other) : ptr_(other.ptr_), slot_(other.slot_), generation_(other.generation_) {
        if (CloneContext::active()) CloneContext::active()->note(this);
    }
    RefBase& operator=(const RefBase& other) {
        ptr_ = other.ptr_;
        slot_ = other.slot_;
        generation_ = other.generation_;
        return *this;
    }
    ~RefBase() {
        if (CloneContext::active()) CloneContext::active()->forget(this);
    }

    Tracked* tracked() const { return ptr_ && Tracked::alive(slot_, generation_) ? ptr_ : nullptr; }
    void reset() { ptr_ = nullptr; }

protected:
    void set(Tracked* t) {
        ptr_ = t;
        if (t) {
            slot_ = t->slot();
            generation_ = t->generation();
        }
    }
    friend class CloneContext;

    Tracked* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* t) : RefBase(static_cast<Tracked*>(t)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : RefBase(other) {}

    Ref& operator=(T* t) {
        set(static_cast<Tracked*>(t));
        return *this;
    }

    T* get() const { return static_cast<T*>(tracked()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return tracked() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

} // namespace engine
