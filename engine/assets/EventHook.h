#pragma once
// A list of (component, action) pairs set in level data, e.g. a level's "OnFinish" wired to
// a door's "Open". The owner fires it; actions are those registered with FieldTable::action.
// In data: [{"target": "@Door:Gate", "action": "Open"}, ...].
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class EventHook {
public:
    struct Binding {
        Ref<Component> target;
        std::string action;
    };

    std::vector<Binding> bindings;

    // Runs each binding whose target still exists, in order. Targets that are gone are
    // skipped, as any absent reference is.
    void fire() const;
    bool empty() const { return bindings.empty(); }
};

} // namespace engine
