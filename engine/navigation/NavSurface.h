#pragma once
// Placeholder until the navigation surface lands.
#include <cstdint>

#include "engine/runtime/Component.h"

namespace engine {

class NavSurface : public Component {
    ENGINE_COMPONENT(NavSurface)
public:
    uint32_t layerMask = 0xffffffffu;
    bool build() { return false; }
    bool built() const { return false; }
};

} // namespace engine
