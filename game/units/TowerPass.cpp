/*
 * Registers a unit that refers on to a tower through its pass field.
 */
#include "game/units/TowerPass.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TowerPass, [](engine::FieldTable<TowerPass>& t) {
    t.base<Unit>();
    t.ref("pass", &TowerPass::pass);
});

} // namespace game
