#include "engine/assets/EventHook.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"

namespace engine {

void EventHook::fire() const {
    // A copy: an action may change the hook it was fired from.
    const auto list = bindings;
    for (const Binding& b : list) {
        Component* target = b.target.get();
        if (!target) continue;
        const ComponentType* type = ComponentRegistry::instance().find(target->typeName());
        const ActionInfo* action = type ? type->action(b.action) : nullptr;
        if (!action) {
            Log::error(std::string("event hook: ") + target->typeName() + " has no action \"" + b.action + "\"");
            continue;
        }
        action->invoke(*target);
    }
}

} // namespace engine
