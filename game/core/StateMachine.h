#pragma once
// Holds one current state; a state is a method called with the step it is in. The machine
// never updates itself: owners call OnUpdate from their own per-frame work. Enter and Exit run
// inside TransitionTo, in the caller's frame.
//
//   _machine.Start(GAME_STATE(Started));
//   if (_machine.state() == GAME_STATE(Playing)) ...
#include <string>
#include <string_view>
#include <type_traits>

#include "game/core/MethodBinding.h"
#include "game/core/Step.h"

namespace game {

class StateMachine {
public:
    // A (target, method) pair with the method's name. Equal when target and method are;
    // the name only serves ToString.
    class State {
    public:
        State() = default;

        // `name` must outlive the state (a literal, as GAME_STATE gives).
        template <class T, class C>
            requires std::is_base_of_v<C, T>
        static State Of(T* target, void (C::*method)(Step), std::string_view name) {
            return State(MethodBinding<Step>::Of(target, method), name);
        }

        void operator()(Step step) const { binding_(step); }
        explicit operator bool() const { return binding_.bound(); }
        std::string_view name() const { return name_; }
        bool operator==(const State& other) const { return binding_ == other.binding_; }

    private:
        State(MethodBinding<Step> binding, std::string_view name) : binding_(binding), name_(name) {}
        MethodBinding<Step> binding_;
        std::string_view name_;
    };

    // The current state; unbound until the first transition.
    const State& state() const { return state_; }

    // The first transition; the same as TransitionTo.
    void Start(const State& first);
    // Exit of the current state (if any), then `next` becomes current, then its Enter. A
    // transition to the current state runs its Exit and then its Enter.
    void TransitionTo(const State& next);
    // Update of the current state, if any.
    void OnUpdate();
    // The name of the current state's method; empty before the first transition.
    std::string ToString() const;

private:
    State state_;
};

} // namespace game

// The state for a method of the calling object, named after the method.
#define GAME_STATE(method)                                                                      \
    ::game::StateMachine::State::Of(this, &std::remove_cvref_t<decltype(*this)>::method, #method)
