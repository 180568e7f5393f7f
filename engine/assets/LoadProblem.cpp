/*
 * Joins file and message, adding line and column only when the line is positive.
 */
#include "engine/assets/LoadProblem.h"

namespace engine {

std::string LoadProblem::text() const {
    if (at.line <= 0) return file + ": " + message;
    return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message;
}

} // namespace engine
