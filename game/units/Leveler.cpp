/*
 * Links a leveler and its unit from whichever side comes first, and reads the level that the
 * concrete levelers' Adjust works from.
 */
#include "game/units/Leveler.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "game/progression/Upgrades.h"
#include "game/units/Kingdom.h"
#include "game/units/LeveledUnit.h"

namespace game {

ENGINE_REGISTER_BASE(Leveler, [](engine::FieldTable<Leveler>& t) { t.field("isAvatar", &Leveler::isAvatar); });

// With step 5 and last 4, level 9 falls in band 1 and level 30 is capped from 6 to 4.
int Leveler::Band(int level, int step, int last) { return std::clamp(level / step, 0, last); }

void Leveler::onCreate() {
    if (!unit) unit = object().getComponent<LeveledUnit>();
    if (unit && !unit->leveler) unit->leveler = this;
}

bool Leveler::ReadLevel() {
    if (!unit) unit = object().getComponent<LeveledUnit>();
    LeveledUnit* u = unit.get();
    if (!u) return false;
    Kingdom* k = u->kingdom.get();
    // Fetched anew on each read, so a unit that has changed kingdom gets its new kingdom's level.
    upgrades = k ? k->upgrades.get() : nullptr;
    if (upgrades) upgrades->Load();
    // A unit of no kingdom, or a kingdom without a store, stays at level 0: nothing changes.
    level = upgrades ? (*upgrades)[u->type] : 0;
    if (isAvatar) level += lookAhead;
    return true;
}

} // namespace game
