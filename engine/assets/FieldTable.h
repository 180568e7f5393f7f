#pragma once
// The builder a component's registration fills in:
//
//   ENGINE_REGISTER_COMPONENT(Door, [](engine::FieldTable<Door>& t) {
//       t.field("speed", &Door::speed).range(0, 20);
//       t.field("mode", &Door::mode).names({{"Locked", Door::Mode::Locked}, ...});
//       t.field("frame", &Door::frame).required();
//       t.action("Reset", &Door::Reset);
//   });
//
// A field's default is the member's initialiser: fields absent from the data keep it.
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/assets/ComponentType.h"
#include "engine/assets/FieldCodec.h"

namespace engine {

namespace fieldcodec {
template <class V> struct EnumOf { using type = int; };
template <class V> requires std::is_enum_v<V> struct EnumOf<V> { using type = V; };
template <class X, class A> struct EnumOf<std::vector<X, A>> { using type = typename EnumOf<X>::type; };
} // namespace fieldcodec

template <class V> class FieldOptions {
public:
    using Enum = typename fieldcodec::EnumOf<V>::type;

    explicit FieldOptions(FieldInfo& info) : info_(info) {}
    // Inclusive bounds for a number, each part of a vector, each item of a list.
    FieldOptions& range(double lo, double hi) {
        info_.min = lo;
        info_.max = hi;
        return *this;
    }
    FieldOptions& atLeast(double lo) {
        info_.min = lo;
        return *this;
    }
    // The data must give this field.
    FieldOptions& required() {
        info_.isRequired = true;
        return *this;
    }
    // A test beyond type and range: `test` returns what is wrong with a value, or empty.
    template <class Test> FieldOptions& check(Test test) {
        info_.check = [test](const void* value) { return std::string(test(*static_cast<const V*>(value))); };
        return *this;
    }
    // Names of an enum's values as the data writes them.
    FieldOptions& names(std::initializer_list<std::pair<const char*, Enum>> table) {
        info_.enumNames.clear();
        for (const auto& [name, value] : table) info_.enumNames.emplace_back(name, static_cast<long long>(value));
        info_.kind = "one of";
        for (const auto& [name, value] : table) info_.kind += std::string(" ") + name;
        return *this;
    }

private:
    FieldInfo& info_;
};

template <class T> class FieldTable {
public:
    explicit FieldTable(ComponentType& type) : type_(type) {}

    // `member` may belong to T or to a base class of T.
    template <class V, class C> FieldOptions<V> field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered class or a base");
        FieldInfo& info = type_.fields.emplace_back();
        info.name = name;
        info.kind = fieldcodec::kindOf<V>();
        info.read = [member](const FieldInfo& f, Component& c, const JsonCursor& at, LoadContext& ctx) {
            V& value = static_cast<T&>(c).*member;
            if (!fieldcodec::read<V>(f, at, value, ctx)) return false;
            if (f.check) {
                const std::string problem = f.check(&value);
                if (!problem.empty()) {
                    ctx.problem(at, problem);
                    return false;
                }
            }
            return true;
        };
        info.write = [member](const FieldInfo& f, const Component& c, nlohmann::json& out) {
            fieldcodec::write<V>(f, static_cast<const T&>(c).*member, out);
        };
        return FieldOptions<V>(info);
    }
    // A set of layers kept as bits: the data gives a list of layer names from project.json
    // (or layer numbers 0 to 31); [] is no layer.
    template <class C> FieldOptions<uint32_t> layers(const char* name, uint32_t C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered class or a base");
        FieldInfo& info = type_.fields.emplace_back();
        info.name = name;
        info.kind = "list of layer names";
        info.read = [member](const FieldInfo& f, Component& c, const JsonCursor& at, LoadContext& ctx) {
            return fieldcodec::readLayerMask(f, at, static_cast<T&>(c).*member, ctx);
        };
        info.write = [member](const FieldInfo&, const Component& c, nlohmann::json& out) {
            fieldcodec::writeLayerMask(static_cast<const T&>(c).*member, out);
        };
        return FieldOptions<uint32_t>(info);
    }
    // Same as field(); reads better for references and event hooks.
    template <class V, class C> FieldOptions<V> ref(const char* name, V C::*member) { return field(name, member); }
    template <class C> FieldOptions<EventHook> hook(const char* name, EventHook C::*member) { return field(name, member); }

    // A method level data can wire event hooks to, and the editor can offer as a command.
    template <class C> void action(const char* name, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the registered class or a base");
        type_.actions.push_back({name, [method](Component& c) { (static_cast<T&>(c).*method)(); }});
    }

    // Takes over the fields and actions of a base class registered with ENGINE_REGISTER_BASE.
    template <class Base> void base();

private:
    ComponentType& type_;
};

} // namespace engine
