/*
 * Finds the unit's leveler when first asked and fills in its missing link back to the unit.
 */
#include "game/units/LeveledUnit.h"

#include "engine/runtime/SceneObject.h"
#include "game/units/Leveler.h"

namespace game {

Leveler* LeveledUnit::GetLeveler() {
    if (!leveler) leveler = object().getComponent<Leveler>();
    if (Leveler* l = leveler.get(); l && !l->unit) l->unit = this;
    return leveler.get();
}

} // namespace game
