#pragma once
// Which colliders a cast or overlap query sees.
#include <cstdint>

namespace engine {

struct QueryFilter {
    // Layer 2 is the "Ignore Raycast" layer by convention: queries skip it unless asked for it.
    static constexpr uint32_t kDefaultMask = ~(1u << 2);

    uint32_t mask = kDefaultMask;
    bool includeTriggers = true;
};

} // namespace engine
