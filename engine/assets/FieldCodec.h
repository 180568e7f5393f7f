#pragma once
// Reading and writing each kind of field value. One function template per direction,
// dispatching on the member's C++ type; FieldTable wires them into a FieldInfo.
//
// Forms accepted in data:
//   bool true/false; int, float, double numbers (an int must be whole); std::string text;
//   glm::vec2/3/4 [x, y, ...] (a vec4 is also a colour "#RRGGBB" or "#RRGGBBAA");
//   glm::quat Euler degrees [x, y, z]; enums by name from the field's names() table;
//   Ref<SceneObject> "@path", or "file.json" for a template object; Ref<T> "@path" or
//   "@path:Type"; MeshPtr {"points": [[x, z], ...]} or {"vertices": [...], "triangles": [...]}
//   (the field's range bounds every coordinate);
//   EventHook [{"target": "@path:Type", "action": "Name"}]; std::vector of any of these;
//   layer masks (FieldTable::layers) ["Area", "Default", 4].
//   null clears a reference or a mesh.
// The templates see the JSON type only declared: every component's registration includes
// this header, and reads and writes go through the non-template helpers of FieldCodec.cpp.
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/assets/EventHook.h"
#include "engine/assets/FieldInfo.h"
#include "engine/assets/JsonCursor.h"
#include "engine/assets/LoadContext.h"
#include "engine/mesh/Mesh.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace engine::fieldcodec {

template <class V> struct IsVector : std::false_type {};
template <class X, class A> struct IsVector<std::vector<X, A>> : std::true_type {};
template <class V> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

// The registered name of a component class (or its C++ name when it has none).
std::string typeNameFor(const std::type_info& type);
template <class T> std::string componentName() {
    if constexpr (requires { T::staticTypeName(); })
        return T::staticTypeName();
    else
        return typeNameFor(typeid(T));
}

// Non-template parts, in FieldCodec.cpp.
// "#RRGGBB" or "#RRGGBBAA" as a colour (alpha 1 without one); false for anything else.
bool parseHexColour(std::string_view s, glm::vec4& out);
bool readNumber(const FieldInfo& f, const JsonCursor& c, double& out, bool whole, LoadContext& ctx);
bool readString(const FieldInfo& f, const JsonCursor& c, std::string& out, LoadContext& ctx);
bool readBool(const FieldInfo& f, const JsonCursor& c, bool& out, LoadContext& ctx);
bool readFloats(const FieldInfo& f, const JsonCursor& c, float* out, int count, bool colour, LoadContext& ctx);
bool readEnum(const FieldInfo& f, const JsonCursor& c, long long& out, LoadContext& ctx);
bool readMesh(const FieldInfo& f, const JsonCursor& c, MeshPtr& out, LoadContext& ctx);
bool readHook(const FieldInfo& f, const JsonCursor& c, EventHook& out, LoadContext& ctx);
// A list of layer names (or numbers 0 to 31) as bits.
bool readLayerMask(const FieldInfo& f, const JsonCursor& c, uint32_t& out, LoadContext& ctx);
void writeLayerMask(uint32_t mask, nlohmann::json& out);  // the layer numbers, lowest first
// Reads "@path" (or a template file name when `allowTemplate`); fills the request's path.
bool readReferenceText(const FieldInfo& f, const JsonCursor& c, bool allowTemplate, std::string& text, LoadContext& ctx);
void wrongType(const FieldInfo& f, const JsonCursor& c, const std::string& expected, LoadContext& ctx);

template <class V> std::string kindOf() {
    if constexpr (std::is_same_v<V, bool>) return "true or false";
    else if constexpr (std::is_enum_v<V>) return "name";
    else if constexpr (std::is_integral_v<V>) return "whole number";
    else if constexpr (std::is_floating_point_v<V>) return "number";
    else if constexpr (std::is_same_v<V, std::string>) return "text";
    else if constexpr (std::is_same_v<V, glm::vec2>) return "[x, y]";
    else if constexpr (std::is_same_v<V, glm::vec3>) return "[x, y, z]";
    else if constexpr (std::is_same_v<V, glm::vec4>) return "colour \"#RRGGBB(AA)\" or [r, g, b, a]";
    else if constexpr (std::is_same_v<V, glm::quat>) return "Euler degrees [x, y, z]";
    else if constexpr (std::is_same_v<V, MeshPtr>) return "mesh";
    else if constexpr (std::is_same_v<V, EventHook>) return "event hook";
    else if constexpr (std::is_same_v<V, Ref<SceneObject>>) return "object reference or template file";
    else if constexpr (IsRef<V>::value) return "reference to " + componentName<std::remove_pointer_t<decltype(V().get())>>();
    else if constexpr (IsVector<V>::value) return "list of " + kindOf<typename V::value_type>();
    else static_assert(sizeof(V) == 0, "this member type cannot be a registered field");
}

template <class T> bool readRef(const FieldInfo& f, const JsonCursor& c, Ref<T>& out, LoadContext& ctx) {
    constexpr bool object = std::is_same_v<T, SceneObject>;
    if (c.isNull()) {
        out = nullptr;
        return true;
    }
    std::string text;
    if (!readReferenceText(f, c, object, text, ctx)) return false;
    if (text.empty() || text[0] != '@') {
        if constexpr (object) ctx.templateFile({c, text, [&out](SceneObject* o) { out = o; }});
        return true;
    }
    ReferenceRequest r;
    r.at = c;
    r.path = text.substr(1);
    if constexpr (object) {
        r.wantsObject = true;
        r.assign = [&out](SceneObject* o, Component*) { out = o; };
    } else {
        r.accepts = [](const Component& k) { return dynamic_cast<const T*>(&k) != nullptr; };
        r.wantedType = componentName<T>();
        r.assign = [&out](SceneObject*, Component* k) { out = dynamic_cast<T*>(k); };
    }
    ctx.reference(std::move(r));
    return true;
}

template <class V> bool read(const FieldInfo& f, const JsonCursor& c, V& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<V, bool>) {
        return readBool(f, c, out, ctx);
    } else if constexpr (std::is_enum_v<V>) {
        long long v = 0;
        if (!readEnum(f, c, v, ctx)) return false;
        out = static_cast<V>(v);
        return true;
    } else if constexpr (std::is_integral_v<V> || std::is_floating_point_v<V>) {
        double v = 0;
        if (!readNumber(f, c, v, std::is_integral_v<V>, ctx)) return false;
        if constexpr (std::is_integral_v<V>) {
            if (v < double(std::numeric_limits<V>::min()) || v > double(std::numeric_limits<V>::max())) {
                ctx.problem(c, "out of range: \"" + f.name + "\" does not fit a " + kindOf<V>());
                return false;
            }
        }
        out = static_cast<V>(v);
        return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return readString(f, c, out, ctx);
    } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> || std::is_same_v<V, glm::vec4>) {
        V v{};
        if (!readFloats(f, c, &v[0], V::length(), std::is_same_v<V, glm::vec4>, ctx)) return false;
        out = v;
        return true;
    } else if constexpr (std::is_same_v<V, glm::quat>) {
        glm::vec3 e{};
        if (!readFloats(f, c, &e[0], 3, false, ctx)) return false;
        out = eulerToQuat(e);
        return true;
    } else if constexpr (std::is_same_v<V, MeshPtr>) {
        return readMesh(f, c, out, ctx);
    } else if constexpr (std::is_same_v<V, EventHook>) {
        return readHook(f, c, out, ctx);
    } else if constexpr (IsRef<V>::value) {
        return readRef(f, c, out, ctx);
    } else if constexpr (IsVector<V>::value) {
        using Item = typename V::value_type;
        if (!c.isArray()) {
            wrongType(f, c, kindOf<V>(), ctx);
            return false;
        }
        // Sized once before reading: deferred references keep the address of their item.
        // A failed read leaves the member half-filled, but then the whole file is refused.
        out.clear();
        out.resize(c.size());
        bool good = true;
        for (size_t i = 0; i < out.size(); ++i) {
            if constexpr (std::is_same_v<Item, bool>) {
                bool b = false;
                good = readBool(f, c[i], b, ctx) && good;
                out[i] = b;
            } else {
                good = read(f, c[i], out[i], ctx) && good;
            }
        }
        return good;
    } else {
        static_assert(sizeof(V) == 0, "this member type cannot be a registered field");
    }
}

// Each sets `out` to one value.
void writeBool(bool v, nlohmann::json& out);
void writeInteger(long long v, nlohmann::json& out);
void writeUnsigned(unsigned long long v, nlohmann::json& out);
void writeNumber(double v, nlohmann::json& out);
void writeText(const std::string& v, nlohmann::json& out);
void writeFloats(const float* v, int count, nlohmann::json& out);
void writeNull(nlohmann::json& out);
void writeEmptyList(nlohmann::json& out);
nlohmann::json& appendItem(nlohmann::json& list);  // a new null item at the end of a list

template <class V> void write(const FieldInfo& f, const V& v, nlohmann::json& out) {
    if constexpr (std::is_enum_v<V>) {
        for (const auto& [name, value] : f.enumNames)
            if (value == static_cast<long long>(v)) return writeText(name, out);
        writeInteger(static_cast<long long>(v), out);
    } else if constexpr (std::is_same_v<V, bool>) {
        writeBool(v, out);
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        writeInteger(v, out);
    } else if constexpr (std::is_integral_v<V>) {
        writeUnsigned(v, out);
    } else if constexpr (std::is_floating_point_v<V>) {
        writeNumber(v, out);
    } else if constexpr (std::is_same_v<V, std::string>) {
        writeText(v, out);
    } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> || std::is_same_v<V, glm::vec4>) {
        writeFloats(&v[0], V::length(), out);
    } else if constexpr (std::is_same_v<V, glm::quat>) {
        const glm::vec3 e = quatToEuler(v);
        writeFloats(&e[0], 3, out);
    } else if constexpr (IsVector<V>::value) {
        writeEmptyList(out);
        for (const auto& item : v) write(f, static_cast<typename V::value_type>(item), appendItem(out));
    } else if constexpr (std::is_same_v<V, EventHook>) {
        writeEmptyList(out);
    } else {
        writeNull(out);  // references and meshes have no default to show
    }
}

} // namespace engine::fieldcodec
