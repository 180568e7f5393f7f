#pragma once
// A channel callback: takes the component that caused the event (may be null). Bound to a
// target and one of its methods, or to a free function; two responses are equal when target
// and method are, which is how a subscriber unsubscribes:
//   Channel::Subscribe("Territory.Update", Response::Of(this, &Claim::OnTerritoryUpdate));
//   Channel::Unsubscribe("Territory.Update", Response::Of(this, &Claim::OnTerritoryUpdate));
// A response bound to a component is skipped once that component has been destroyed.
#include <type_traits>

#include "engine/runtime/Component.h"
#include "game/core/MethodBinding.h"

namespace game {

class Response {
public:
    Response() = default;

    template <class T, class C>
        requires std::is_base_of_v<C, T>
    static Response Of(T* target, void (C::*method)(engine::Component*)) {
        return Response(MethodBinding<engine::Component*>::Of(target, method));
    }
    static Response Of(void (*function)(engine::Component*)) {
        return Response(MethodBinding<engine::Component*>::Of(function));
    }

    void operator()(engine::Component* source) const { binding_(source); }
    // Bound, and its target (if any) still exists.
    bool alive() const { return binding_.alive(); }
    bool operator==(const Response& other) const = default;

private:
    explicit Response(MethodBinding<engine::Component*> binding) : binding_(binding) {}
    MethodBinding<engine::Component*> binding_;
};

} // namespace game
