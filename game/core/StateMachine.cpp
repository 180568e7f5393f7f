#include "game/core/StateMachine.h"

namespace game {

void StateMachine::Start(const State& first) { TransitionTo(first); }

void StateMachine::TransitionTo(const State& next) {
    // Called through copies: a state may transition again from its Enter or Exit, which
    // overwrites state_ (and `next` may be a reference to it).
    const State entering = next;
    if (state_) {
        const State leaving = state_;
        leaving(Step::Exit);
    }
    state_ = entering;
    entering(Step::Enter);
}

void StateMachine::OnUpdate() {
    if (!state_) return;
    const State current = state_;
    current(Step::Update);
}

std::string StateMachine::ToString() const { return std::string(state_.name()); }

} // namespace game
