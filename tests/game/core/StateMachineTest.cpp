/*
 * Checks the order in which StateMachine calls its states. A state is a method of the owner that
 * receives Enter, Update or Exit; Door writes each call to a journal, which the tests compare with
 * the expected order. Start and TransitionTo make their calls at once, while Update comes only
 * from OnUpdate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/StateMachine.h"

using game::StateMachine;
using game::Step;

namespace {

const char* stepName(Step step) {
    switch (step) {
    case Step::Enter: return "enter";
    case Step::Update: return "update";
    case Step::Exit: return "exit";
    }
    // An enum can hold a value outside its enumerators, so the function needs a return after the
    // switch.
    return "?";
}

// A plain owner with two states that journal their steps; Opening may hand over to Open.
struct Door {
    std::vector<std::string> journal;
    StateMachine machine;
    bool openAtOnce = false;

    void Opening(Step step) {
        journal.push_back(std::string("Opening.") + stepName(step));
        // The journal entry is written first, so it stands before the steps of the transition made
        // here. GAME_STATE(Open) gives a state equal to State::Of with this door, &Door::Open and
        // the name "Open".
        if (step == Step::Enter && openAtOnce) machine.TransitionTo(GAME_STATE(Open));
    }
    void Open(Step step) { journal.push_back(std::string("Open.") + stepName(step)); }
};

using Journal = std::vector<std::string>;

} // namespace

TEST(StateMachine, HasNoStateUntilTheFirstTransition) {
    Door door;
    EXPECT_FALSE(door.machine.state());
    EXPECT_EQ(door.machine.ToString(), "");
    // Without a state an update calls nothing, so an owner may run it before Start.
    door.machine.OnUpdate();
    EXPECT_TRUE(door.journal.empty());
}

TEST(StateMachine, TransitionsExitTheOldStateBeforeEnteringTheNew) {
    Door door;
    // No state is left behind here, so Start causes an enter without an exit.
    door.machine.Start(StateMachine::State::Of(&door, &Door::Opening, "Opening"));
    door.machine.OnUpdate();
    door.machine.TransitionTo(StateMachine::State::Of(&door, &Door::Open, "Open"));
    door.machine.OnUpdate();
    EXPECT_EQ(door.journal, (Journal{"Opening.enter", "Opening.update", "Opening.exit", "Open.enter", "Open.update"}));
    EXPECT_EQ(door.machine.ToString(), "Open");
}

// There is no shortcut for the same state, so a transition to it works as a restart.
TEST(StateMachine, TransitionToTheCurrentStateExitsAndEntersIt) {
    Door door;
    door.machine.Start(StateMachine::State::Of(&door, &Door::Open, "Open"));
    door.journal.clear();
    door.machine.TransitionTo(StateMachine::State::Of(&door, &Door::Open, "Open"));
    EXPECT_EQ(door.journal, (Journal{"Open.exit", "Open.enter"}));
    // Also when handed the machine's own state by reference.
    door.journal.clear();
    // The argument may refer to the very state that the transition replaces, so it must stay
    // usable until the enter call.
    door.machine.TransitionTo(door.machine.state());
    EXPECT_EQ(door.journal, (Journal{"Open.exit", "Open.enter"}));
}

TEST(StateMachine, AStateMayTransitionFromItsEnter) {
    Door door;
    door.openAtOnce = true;
    // Opening must already be current when its Enter runs, or the inner transition could not exit
    // it. That transition finishes before Start returns, and Start must not put Opening back
    // afterwards.
    door.machine.Start(StateMachine::State::Of(&door, &Door::Opening, "Opening"));
    EXPECT_EQ(door.journal, (Journal{"Opening.enter", "Opening.exit", "Open.enter"}));
    EXPECT_EQ(door.machine.state(), StateMachine::State::Of(&door, &Door::Open, "Open"));
    EXPECT_EQ(door.machine.ToString(), "Open");
}

// The name serves ToString alone, so states with different names can still be equal, and two empty
// states are equal as well.
TEST(StateMachine, StatesAreEqualByTargetAndMethod) {
    Door a, b;
    using S = StateMachine::State;
    struct Case {
        const char* what;
        S left, right;
        bool equal;
    };
    const Case cases[] = {
        {"same target and method", S::Of(&a, &Door::Open, "Open"), S::Of(&a, &Door::Open, "Open"), true},
        {"name plays no part", S::Of(&a, &Door::Open, "Open"), S::Of(&a, &Door::Open, "Other"), true},
        {"other method", S::Of(&a, &Door::Open, "Open"), S::Of(&a, &Door::Opening, "Opening"), false},
        {"other target", S::Of(&a, &Door::Open, "Open"), S::Of(&b, &Door::Open, "Open"), false},
        {"none against a state", S(), S::Of(&a, &Door::Open, "Open"), false},
        {"none against none", S(), S(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
}
