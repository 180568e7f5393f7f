#pragma once
// A value inside a parsed file, with what is needed to say where it stands.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonDocument.h"

namespace engine {

struct JsonCursor {
    const JsonDocument* doc = nullptr;
    const std::string* file = nullptr;  // display name
    const nlohmann::json* value = nullptr;
    std::string pointer;

    const nlohmann::json& operator*() const { return *value; }
    const nlohmann::json* operator->() const { return value; }

    JsonPosition position() const { return doc->position(pointer); }
    JsonPosition keyPosition() const { return doc->keyPosition(pointer); }
    // A member (which must exist: test with has()) or an array item.
    JsonCursor operator[](std::string_view key) const {
        return {doc, file, &(*value)[std::string(key)], JsonDocument::childPointer(pointer, key)};
    }
    JsonCursor operator[](size_t index) const {
        return {doc, file, &(*value)[index], JsonDocument::childPointer(pointer, index)};
    }
    bool has(std::string_view key) const { return value->is_object() && value->contains(std::string(key)); }
};

} // namespace engine
