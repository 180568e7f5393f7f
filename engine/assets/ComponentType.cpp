/*
 * Answers lookups in one component's field and action tables and lists them as JSON.
 */
#include "engine/assets/ComponentType.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Component.h"

namespace engine {

// The pointer leads into this object's own deque, so it lasts no longer than the type; with
// duplicate names the first one wins.
const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const ActionInfo* ComponentType::action(std::string_view actionName) const {
    for (const ActionInfo& a : actions)
        if (a.name == actionName) return &a;
    return nullptr;
}

std::string ComponentType::fieldNames() const {
    std::string out;
    for (const FieldInfo& f : fields) out += (out.empty() ? "" : ", ") + f.name;
    return out.empty() ? "none" : out;
}

nlohmann::json ComponentType::describe() const {
    nlohmann::json out{{"name", name}, {"fields", nlohmann::json::array()}, {"actions", nlohmann::json::array()}};
    // One throwaway instance supplies the defaults of all fields; a type without a create function
    // has none.
    std::unique_ptr<Component> prototype = create ? create() : nullptr;
    for (const FieldInfo& f : fields) {
        nlohmann::json entry{{"name", f.name}, {"kind", f.kind}, {"required", f.isRequired}};
        // Indexing adds the "default" key for the writer to fill, so without a prototype the key
        // is absent rather than null.
        if (prototype) f.write(f, *prototype, entry["default"]);
        if (f.min) entry["min"] = *f.min;
        if (f.max) entry["max"] = *f.max;
        if (!f.enumNames.empty()) {
            entry["names"] = nlohmann::json::array();
            for (const auto& [n, v] : f.enumNames) entry["names"].push_back(n);
        }
        out["fields"].push_back(std::move(entry));
    }
    for (const ActionInfo& a : actions) out["actions"].push_back(a.name);
    return out;
}

} // namespace engine
