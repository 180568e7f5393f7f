/*
 * Steps down a parsed document by pairing each child value with its pointer, under which the
 * document looks up line and column.
 */
#include "engine/assets/JsonCursor.h"

#include <nlohmann/json.hpp>

#include "engine/assets/JsonDocument.h"

namespace engine {

JsonPosition JsonCursor::position() const { return doc->position(pointer); }
JsonPosition JsonCursor::keyPosition() const { return doc->keyPosition(pointer); }

JsonCursor JsonCursor::operator[](std::string_view key) const {
    // The value is const, so a missing key is undefined behaviour, not an insertion.
    return {doc, file, &(*value)[std::string(key)], JsonDocument::childPointer(pointer, key)};
}
JsonCursor JsonCursor::operator[](size_t index) const {
    return {doc, file, &(*value)[index], JsonDocument::childPointer(pointer, index)};
}

bool JsonCursor::has(std::string_view key) const { return value->is_object() && value->contains(std::string(key)); }
bool JsonCursor::isNull() const { return value->is_null(); }
bool JsonCursor::isArray() const { return value->is_array(); }
// Null counts 0, a lone number or string 1.
size_t JsonCursor::size() const { return value->size(); }

} // namespace engine
