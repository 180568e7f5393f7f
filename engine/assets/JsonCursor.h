#pragma once
// A value inside a parsed file, with what is needed to say where it stands.
// Only the forward declaration of the JSON type: this header reaches every registered
// component, and the whole JSON library is most of what such a file would otherwise compile.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/JsonPosition.h"

namespace engine {

class JsonDocument;

struct JsonCursor {
    const JsonDocument* doc = nullptr;
    const std::string* file = nullptr;  // display name
    const nlohmann::json* value = nullptr;
    std::string pointer;

    const nlohmann::json& operator*() const { return *value; }
    const nlohmann::json* operator->() const { return value; }

    JsonPosition position() const;
    JsonPosition keyPosition() const;
    // A member (which must exist: test with has()) or an array item.
    JsonCursor operator[](std::string_view key) const;
    JsonCursor operator[](size_t index) const;
    bool has(std::string_view key) const;
    bool isNull() const;
    bool isArray() const;
    size_t size() const;  // items of a list, members of an object
};

} // namespace engine
