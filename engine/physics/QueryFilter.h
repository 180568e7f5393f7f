#pragma once
// Which colliders a cast or overlap query sees.
#include <cstdint>

#include "engine/physics/BodyId.h"

namespace engine {

struct QueryFilter {
    // Layer 2 is the "Ignore Raycast" layer by convention: queries skip it unless asked for it.
    static constexpr uint32_t kDefaultMask = ~(1u << 2);

    QueryFilter() = default;
    QueryFilter(uint32_t mask, bool includeTriggers = true, BodyId ignoreBody = {})
        : mask(mask), includeTriggers(includeTriggers), ignoreBody(ignoreBody) {}

    uint32_t mask = kDefaultMask;
    bool includeTriggers = true;
    // Skipped entirely, with all its colliders: the body a cast starts from.
    BodyId ignoreBody;
};

} // namespace engine
