#include "game/units/Castle.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/core/MathExtensions.h"
#include "game/geometry/Territory.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Castle, [](engine::FieldTable<Castle>& t) { t.base<Tower>(); });

bool Castle::isCapital() const { return kingdom && kingdom->capital.get() == this; }

void Castle::Destroy() {
    const bool wasStanding = status != Status::Destroyed;
    Tower::Destroy();
    // Only the fall itself ends the kingdom; hits on the ruin change nothing more.
    if (wasStanding && isCapital()) kingdom->Destroy();
}

void Castle::Repair(float amount) {
    if (!isCapital()) return;
    if (health() < maxHealth) health(MathExtensions::Clamp(health() + maxHealth * amount / 300.0f, 0.0f, maxHealth));
}

void Castle::Activate() {
    // A ruined castle is never rebuilt.
    if (status == Status::Destroyed) return;
    Tower::Activate();
}

void Castle::OnTerritory(Territory& t) {
    Kingdom* taker = t.kingdom.get();
    if (!taker || taker == Kingdoms::Neutral() || taker == kingdom.get()) return;
    // Taking a capital ends its kingdom first, which hands the castle to the neutral side.
    if (isCapital()) kingdom->Destroy();
    if (kingdom && kingdom->units) kingdom->units->Release(this);
    Setup(taker);
}

} // namespace game
