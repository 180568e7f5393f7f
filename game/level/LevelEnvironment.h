#pragma once
// Marks a level's environment object (sea, sky, light and dressing live under it).
#include "engine/runtime/Component.h"

namespace game {

class LevelEnvironment : public engine::Component {
    ENGINE_COMPONENT(LevelEnvironment)
};

} // namespace game
