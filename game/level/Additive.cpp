/*
 * Registers the marker with an empty field table: its presence is its data.
 */
#include "game/level/Additive.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Additive, [](engine::FieldTable<Additive>&) {});

} // namespace game
