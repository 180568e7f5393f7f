#pragma once
// One registered field of a component type: how JSON becomes the member, what is allowed,
// and how the member reads back for listings. Built by FieldTable, never by hand.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class LoadContext;
struct JsonCursor;

struct FieldInfo {
    std::string name;
    std::string kind;               // what the value looks like, for messages and listings
    bool isRequired = false;        // must be given in the data
    std::optional<double> min, max; // for numbers, each number of a vector, each list item
    std::vector<std::pair<std::string, long long>> enumNames;
    // A further test of a value read well (e.g. that a named model exists): the problem's
    // words, or empty when the value will do. Gets the member's address.
    std::function<std::string(const void*)> check;

    // Reads `value` into the field of `component`; false (with the problem reported) if bad.
    std::function<bool(const FieldInfo&, Component&, const JsonCursor&, LoadContext&)> read;
    // Sets `out` (null on entry) to the member's value as the data would write it.
    std::function<void(const FieldInfo&, const Component&, nlohmann::json& out)> write;

    // "0 to 20", or empty without a range.
    std::string rangeText() const;
};

struct ActionInfo {
    std::string name;
    std::function<void(Component&)> invoke;
};

} // namespace engine
