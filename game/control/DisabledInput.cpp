/*
 * Registers the component, which has no fields to set.
 */
#include "game/control/DisabledInput.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(DisabledInput);

} // namespace game
