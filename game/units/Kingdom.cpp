/*
 * Ties one side's king, units, territory and colours together and takes it through setup and
 * defeat. Setup passes the kingdom down to the units below it, then prepares the ground. Destroy
 * hands the soldiers to the neutral kingdom, gives up the registry slot and switches the object
 * off.
 */
#include "game/units/Kingdom.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/Channel.h"
#include "game/geometry/Territory.h"
#include "game/level/IslandBuilder.h"
#include "game/progression/Upgrades.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/KingdomConfig.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Kingdom, [](engine::FieldTable<Kingdom>& t) {
    t.base<Unit>();
    t.ref("config", &Kingdom::config);
    t.ref("king", &Kingdom::king);
    t.ref("capital", &Kingdom::capital);
    t.ref("territory", &Kingdom::territory);
    t.ref("units", &Kingdom::units);
    t.ref("upgrades", &Kingdom::upgrades);
});

namespace {
// The material getters return references, so the empty result has to outlive the call.
const engine::MaterialPtr kNoMaterial;
}

const engine::MaterialPtr& Kingdom::Color() const { return config ? config->color() : kNoMaterial; }
const engine::MaterialPtr& Kingdom::Area() const { return config ? config->area() : kNoMaterial; }
const engine::MaterialPtr& Kingdom::Line() const { return config ? config->line() : kNoMaterial; }
const engine::MaterialPtr& Kingdom::Trail() const { return config ? config->trail() : kNoMaterial; }
std::string Kingdom::Name() const {
    // The fallback is the name of the config's object, not of the kingdom's own object.
    if (!config) return std::string();
    return config->displayName.empty() ? config->object().name() : config->displayName;
}
std::string Kingdom::Symbol() const { return config ? config->symbol : std::string(); }

void Kingdom::onCreate() {
    if (isActiveAndEnabled()) Setup(this);
}

uint32_t Kingdom::CrowdTeam() {
    static uint32_t last = 0;
    // Counting starts at 1, which leaves 0 both as the mark for "not numbered yet" and as the team
    // of soldiers without a kingdom.
    if (!team_.number) team_.number = ++last;
    return team_.number;
}

void Kingdom::Setup(Kingdom* k) {
    Unit::Setup(k);
    setEnabled(true);
    kingdom = this;
    // Configs are plain components here; nothing needs to be pinned in memory.
    for (Unit* u : object().getComponentsInChildren<Unit>())
        if (u != this) u->Setup(k);
    if (units) units->kingdom = this;
    // A kingdom without a king builds its island, if it has a builder; one with a king starts its
    // territory's area instead.
    if (isStatic()) {
        if (IslandBuilder* builder = getComponent<IslandBuilder>()) builder->Build();
    } else if (territory) {
        territory->InitializeArea();
    }
}

void Kingdom::Destroy() {
    if (!enabled()) return;
    // Disabling comes first, so a repeated or nested call returns at the check above.
    setEnabled(false);
    Kingdom* neutral = Kingdoms::Neutral();
    // Without a neutral kingdom to receive them, or when this is the neutral one, the units stay
    // where they are.
    if (units && neutral && neutral != this && neutral->units) units->TransferTo(neutral->units.get());
    Kingdoms::Remove(this);
    if (King* k = king.get()) k->Destroy();
    engine::Log::info("Kingdom destroyed: " + object().name());
    Channel::Broadcast("Kingdom.Destroy", this);
    object().setActive(false);
}

} // namespace game
