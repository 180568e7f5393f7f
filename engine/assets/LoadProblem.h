#pragma once
// One thing wrong with a data file, where it stands and what is wrong.
#include <string>

#include "engine/assets/JsonPosition.h"

namespace engine {

struct LoadProblem {
    std::string file;     // as shown to the user: relative to the assets folder when inside it
    JsonPosition at;      // line 0 when the problem concerns the whole file
    std::string message;

    // "file:line:column: message"
    std::string text() const;
};

} // namespace engine
