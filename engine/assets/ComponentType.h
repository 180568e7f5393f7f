#pragma once
// Everything the data layer knows about one component class: how to make one, its fields
// and its actions. Built once from the class's registration (see ComponentRegistry.h).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/FieldInfo.h"

namespace engine {

class Component;

class ComponentType {
public:
    std::string name;
    std::type_index type = typeid(void);
    // Empty for a base class that is registered only to share its fields.
    std::function<std::unique_ptr<Component>()> create;
    std::deque<FieldInfo> fields;  // a deque: FieldTable hands out references while adding
    std::vector<ActionInfo> actions;

    const FieldInfo* field(std::string_view fieldName) const;
    const ActionInfo* action(std::string_view actionName) const;
    // The editor listing: {"name", "fields": [{"name", "kind", "default", "range",
    // "required"}], "actions": [...]}; defaults read from a freshly made instance.
    nlohmann::json describe() const;
    std::string fieldNames() const;  // "a, b, c", for messages
};

} // namespace engine
