/*
 * Keeps the list of a kingdom's units and parents their transforms under its own. Register and
 * Release change both together; TransferTo hands units to another manager through Setup and
 * Register.
 */
#include "game/units/UnitManager.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/Kingdom.h"
#include "game/units/Unit.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UnitManager, [](engine::FieldTable<UnitManager>&) {});

void UnitManager::Register(Unit* u) {
    if (!u) return;
    u->transform().setParent(&transform());
    units.emplace_back(u);
}

void UnitManager::Release(Unit* u) {
    if (!u) return;
    u->transform().setParent(nullptr);
    auto it = std::find_if(units.begin(), units.end(), [u](const engine::Ref<Unit>& r) { return r.get() == u; });
    if (it != units.end()) units.erase(it);
}

void UnitManager::TransferTo(UnitManager* other) {
    if (!other || other == this) return;
    // A copy: Setup may register the unit again, anywhere.
    const std::vector<engine::Ref<Unit>> moving = units;
    for (const auto& ref : moving) {
        Unit* u = ref.get();
        // Entries that are gone or already belong elsewhere are not moved, yet they leave the list
        // with the rest below.
        if (!u || u->kingdom.get() != kingdom.get()) continue;
        u->Setup(other->kingdom.get());
        other->Register(u);
    }
    units = {};
}

} // namespace game
