#include "game/control/KingAI.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

// Per-object settings arrive with the behaviour.
ENGINE_REGISTER_COMPONENT(KingAI);

} // namespace game
