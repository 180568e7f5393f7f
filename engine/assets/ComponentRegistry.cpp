/*
 * Keeps named component classes and turns each one's stored build callback into a field table the
 * first time it is looked up. Both lookups and the full listing share one lazy step that caches
 * the table in its entry, so later lookups return the same pointer. A build callback may look up a
 * base class here, so that step can re-enter itself for another entry.
 */
#include "engine/assets/ComponentRegistry.h"

#include <set>

namespace engine {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;  // made on first use: safe from static constructors
    return registry;
}

bool ComponentRegistry::addEntry(std::string name, std::type_index type, std::function<void(ComponentType&)> build) {
    for (auto& e : entries_) {
        if (e->name != name) continue;
        // The first class to take a name keeps it; the second is only recorded as a fault.
        if (e->type != type) faults_.push_back("component name \"" + name + "\" is registered by two classes");
        return false;  // the same class registered twice (a header included twice) is harmless
    }
    entries_.push_back(std::make_unique<Entry>(Entry{std::move(name), type, std::move(build), nullptr}));
    return true;
}

const ComponentType* ComponentRegistry::ensure(Entry& e) {
    if (e.built) return e.built.get();
    // Reached when the build callback below leads back to this entry; the null makes that inner
    // lookup add nothing, and the outer build still completes.
    if (e.building) {
        faults_.push_back("component \"" + e.name + "\" takes itself as a base");
        return nullptr;
    }
    e.building = true;
    auto type = std::make_unique<ComponentType>();
    type->name = e.name;
    type->type = e.type;
    e.build(*type);
    std::set<std::string> names;
    // Fields copied from a base count too, so redeclaring an inherited name is reported.
    for (const FieldInfo& f : type->fields)
        if (!names.insert(f.name).second) faults_.push_back("component \"" + e.name + "\" registers field \"" + f.name + "\" twice");
    e.built = std::move(type);
    e.building = false;
    return e.built.get();
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
    for (auto& e : entries_)
        if (e->name == name) return ensure(*e);
    return nullptr;
}

const ComponentType* ComponentRegistry::find(std::type_index type) {
    for (auto& e : entries_)
        if (e->type == type) return ensure(*e);
    return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::all() {
    std::vector<const ComponentType*> out;
    for (auto& e : entries_)
        if (const ComponentType* t = ensure(*e)) out.push_back(t);
    return out;
}

std::vector<std::string> ComponentRegistry::faults() {
    all();  // building every table finds the faults
    return faults_;
}

void ComponentRegistry::remove(std::string_view name) {
    // The built table dies with its entry, so pointers obtained earlier for this name dangle.
    std::erase_if(entries_, [name](const std::unique_ptr<Entry>& e) { return e->name == name; });
}

namespace fieldcodec {
std::string typeNameFor(const std::type_info& type) {
    if (const ComponentType* t = ComponentRegistry::instance().find(std::type_index(type))) return t->name;
    return type.name();
}
} // namespace fieldcodec

} // namespace engine
