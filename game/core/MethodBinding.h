#pragma once
// A call bound to (target object, member function) or to a free function, with equality by
// that pair. Channel responses and machine states are made of it: a subscriber unsubscribes,
// and an owner tests its machine's state, with a binding built afresh from the same pair.
//
// The member function is kept as its bytes plus the type it belongs to, so building and
// comparing bindings never allocates. A target that is an engine object or component is held
// through a generation-checked reference: once it is destroyed the binding reads as dead and
// calling it does nothing, so a forgotten unsubscribe can never call into freed memory.
#include <array>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "engine/runtime/Ref.h"

namespace game {

template <class Arg>
class MethodBinding {
public:
    MethodBinding() = default;

    template <class T, class C>
        requires std::is_base_of_v<C, T>
    static MethodBinding Of(T* target, void (C::*method)(Arg)) {
        using Method = void (C::*)(Arg);
        static_assert(sizeof(Method) <= kMethodBytes, "member function pointer too large");
        MethodBinding b;
        C* self = target;
        if constexpr (std::is_base_of_v<engine::Tracked, C>) {
            b.tracked_ = true;
            b.ref_ = self;
        } else {
            b.raw_ = self;
        }
        std::memcpy(b.method_.data(), &method, sizeof(Method));
        b.type_ = &typeid(Method);
        b.invoke_ = &callMember<C, Method>;
        return b;
    }

    static MethodBinding Of(void (*function)(Arg)) {
        using Function = void (*)(Arg);
        static_assert(sizeof(Function) <= kMethodBytes);
        MethodBinding b;
        std::memcpy(b.method_.data(), &function, sizeof(Function));
        b.type_ = &typeid(Function);
        b.invoke_ = &callFree;
        return b;
    }

    bool bound() const { return invoke_ != nullptr; }
    // Bound, and its target (if it has one) still exists.
    bool alive() const {
        if (!invoke_) return false;
        if (tracked_) return ref_.get() != nullptr;
        return true;
    }
    // The target object, or null for a free function or a destroyed target.
    const void* target() const {
        if (tracked_) return ref_.get();
        return raw_;
    }

    // Calls the bound function; does nothing when unbound or when the target is gone.
    void operator()(Arg arg) const {
        if (invoke_) invoke_(*this, arg);
    }

    bool operator==(const MethodBinding& other) const {
        if (!invoke_ || !other.invoke_) return invoke_ == other.invoke_;
        return *type_ == *other.type_ && target() == other.target() && tracked_ == other.tracked_ &&
               method_ == other.method_;
    }

private:
    static constexpr size_t kMethodBytes = 2 * sizeof(void*);
    using Invoker = void (*)(const MethodBinding&, Arg);

    template <class C, class Method>
    static void callMember(const MethodBinding& b, Arg arg) {
        C* self = nullptr;
        if constexpr (std::is_base_of_v<engine::Tracked, C>)
            self = static_cast<C*>(b.ref_.get());
        else
            self = static_cast<C*>(b.raw_);
        if (!self) return;
        Method method;
        std::memcpy(&method, b.method_.data(), sizeof(Method));
        (self->*method)(arg);
    }

    static void callFree(const MethodBinding& b, Arg arg) {
        void (*function)(Arg);
        std::memcpy(&function, b.method_.data(), sizeof function);
        function(arg);
    }

    engine::Ref<engine::Tracked> ref_;  // the target when it is an engine object or component
    void* raw_ = nullptr;               // the target otherwise; the caller keeps it alive
    bool tracked_ = false;
    std::array<unsigned char, kMethodBytes> method_{};  // zero beyond the pointer's own bytes
    const std::type_info* type_ = nullptr;
    Invoker invoke_ = nullptr;
};

} // namespace game
