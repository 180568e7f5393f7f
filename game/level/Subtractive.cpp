/*
 * Registers the marker with an empty field table, as it has no settings.
 */
#include "game/level/Subtractive.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Subtractive, [](engine::FieldTable<Subtractive>&) {});

} // namespace game
