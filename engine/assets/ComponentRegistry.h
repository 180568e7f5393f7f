#pragma once
// Every component class level data may name, each with its one field table. A class
// registers itself once, beside its definition (in its .cpp):
//
//   ENGINE_REGISTER_COMPONENT(Door, [](engine::FieldTable<Door>& t) { ... });
//   ENGINE_REGISTER_COMPONENT(Marker);                       // no fields
//   ENGINE_REGISTER_BASE(Opening, [](engine::FieldTable<Opening>& t) { ... });  // shared, not placeable
//
// and a derived class takes a base's fields with t.base<Opening>(). The data name is the class's
// ENGINE_COMPONENT name. Tables are built on first use, so registration order does not matter.
// The registrations are static objects: executables link the engine and game libraries whole.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/ComponentType.h"
#include "engine/assets/FieldTable.h"
#include "engine/runtime/Component.h"

namespace engine {

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    template <class T, class Describe = void (*)(FieldTable<T>&)>
    bool add(Describe describe = nullptr) {
        return addEntry(T::staticTypeName(), typeid(T), [describe](ComponentType& type) {
            type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
            FieldTable<T> table(type);
            if constexpr (!std::is_same_v<Describe, void (*)(FieldTable<T>&)>) describe(table);
            else if (describe) describe(table);
        });
    }
    template <class T, class Describe> bool addBase(const char* name, Describe describe) {
        return addEntry(name, typeid(T), [describe](ComponentType& type) {
            FieldTable<T> table(type);
            describe(table);
        });
    }

    const ComponentType* find(std::string_view name);
    const ComponentType* find(std::type_index type);
    std::vector<const ComponentType*> all();
    // Registration faults (a name taken by two classes, a field registered twice), for
    // `crownland validate` to report; empty when all is well.
    std::vector<std::string> faults();

    // Tests: drop a registration made for one test.
    void remove(std::string_view name);

private:
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<void(ComponentType&)> build;
        std::unique_ptr<ComponentType> built;
        bool building = false;
    };
    bool addEntry(std::string name, std::type_index type, std::function<void(ComponentType&)> build);
    const ComponentType* ensure(Entry& entry);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::string> faults_;
};

template <class T> template <class Base> void FieldTable<T>::base() {
    static_assert(std::is_base_of_v<Base, T>, "not a base class");
    if (const ComponentType* b = ComponentRegistry::instance().find(typeid(Base))) {
        for (const FieldInfo& f : b->fields) type_.fields.push_back(f);
        for (const ActionInfo& a : b->actions) type_.actions.push_back(a);
    }
}

} // namespace engine

#define ENGINE_ASSETS_CONCAT2(a, b) a##b
#define ENGINE_ASSETS_CONCAT(a, b) ENGINE_ASSETS_CONCAT2(a, b)
#define ENGINE_REGISTER_COMPONENT(Type, ...)                                                        \
    static const bool ENGINE_ASSETS_CONCAT(engineRegisteredComponent_, __LINE__) [[maybe_unused]] = \
        ::engine::ComponentRegistry::instance().add<Type>(__VA_ARGS__)
#define ENGINE_REGISTER_BASE(Type, ...)                                                             \
    static const bool ENGINE_ASSETS_CONCAT(engineRegisteredBase_, __LINE__) [[maybe_unused]] =      \
        ::engine::ComponentRegistry::instance().addBase<Type>(#Type, __VA_ARGS__)
