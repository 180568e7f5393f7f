/*
 * Turns a field's optional bounds into words, the phrase depending on which are set.
 */
#include "engine/assets/FieldInfo.h"

#include <sstream>

namespace engine {
namespace {
std::string number(double v) {
    // Stream formatting drops trailing zeros: 20.0 gives "20".
    std::ostringstream s;
    s << v;
    return s.str();
}
} // namespace

std::string FieldInfo::rangeText() const {
    if (min && max) return number(*min) + " to " + number(*max);
    if (min) return "at least " + number(*min);
    if (max) return "at most " + number(*max);
    return {};
}

} // namespace engine
