#pragma once
// A place in a JSON text, both counted from 1 (columns in bytes).
namespace engine {

struct JsonPosition {
    int line = 0;    // 0: unknown
    int column = 0;
};

} // namespace engine
