#pragma once
// A parsed JSON file that remembers where each value and each object key stands in the text,
// so that loading can say "file:line:column" for any value it rejects.
//
// Values are addressed by JSON pointer ("/objects/0/components/1/speed"); childPointer builds
// them so that the loader and the position pass always agree.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonPosition.h"

namespace engine {

class JsonDocument {
public:
    // Lists and objects inside each other; real files stay far below (a level is about 15 deep).
    static constexpr int kMaxNesting = 200;
    // The position table's pointer text, at most (a real file takes a few hundred KB).
    static constexpr size_t kMaxPointerBytes = size_t(32) << 20;

    // Parses `text`; on a syntax error returns false with `error` and `errorAt` set.
    // Duplicate keys in an object are a syntax error too: the later one would silently win;
    // so are numbers beyond double range and nesting deeper than kMaxNesting.
    bool parse(std::string_view text, std::string& error, JsonPosition& errorAt);

    const nlohmann::json& root() const { return root_; }
    // Position of the value at `pointer` (the document start when unknown).
    JsonPosition position(const std::string& pointer) const;
    // Position of the key naming the value at `pointer` (the value's position for array items).
    JsonPosition keyPosition(const std::string& pointer) const;

    static std::string childPointer(const std::string& parent, std::string_view key);
    static std::string childPointer(const std::string& parent, size_t index);

private:
    struct Place {
        JsonPosition value;
        JsonPosition key;
    };
    // The position pass over text nlohmann has already accepted; returns false on a duplicate.
    bool recordPositions(std::string_view text, std::string& error, JsonPosition& errorAt);

    nlohmann::json root_;
    std::unordered_map<std::string, Place> places_;
};

} // namespace engine
