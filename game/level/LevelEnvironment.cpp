/*
 * Registers the marker with an empty field table; it holds no settings.
 */
#include "game/level/LevelEnvironment.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LevelEnvironment, [](engine::FieldTable<LevelEnvironment>&) {});

} // namespace game
