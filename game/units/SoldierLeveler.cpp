/*
 * Turns a soldier's level into looks and, in play, into strength. Adjust dresses the body, weapon,
 * shield and shoulders for both uses, then parts ways: a menu avatar is only scaled and popped,
 * while a real soldier has its stats multiplied.
 */
#include "game/units/SoldierLeveler.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "game/units/LevelLooks.h"
#include "game/units/Soldier.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SoldierLeveler, [](engine::FieldTable<SoldierLeveler>& t) {
    t.base<Leveler>();
    t.ref("skin", &SoldierLeveler::skin);
    t.ref("weapon", &SoldierLeveler::weapon);
    t.ref("shield", &SoldierLeveler::shield);
    t.ref("LClavicle", &SoldierLeveler::LClavicle);
    t.ref("RClavicle", &SoldierLeveler::RClavicle);
    t.field("weaponTypes", &SoldierLeveler::weaponTypes);
    t.field("shieldTypes", &SoldierLeveler::shieldTypes);
});

// Level 1 gives 0 and level 26 gives 50; from level 51 on the weight stays at 100.
float SoldierLeveler::BlendWeight(int level) { return std::clamp(float(level) * 2.0f - 2.0f, 0.0f, 100.0f); }

void SoldierLeveler::Adjust() {
    if (!ReadLevel()) return;
    const int L = level;
    if (skin) skin->setBlendWeight(BlendWeight(L));
    LevelLooks::Wear(weapon.get(), weaponTypes, WeaponBand(L));
    LevelLooks::Wear(shield.get(), shieldTypes, ShieldBand(L));
    LevelLooks::Spread(LClavicle.get(), RClavicle.get(), float(L) / 600.0f + 0.05f);

    if (isAvatar) {
        unit->transform().setLocalScale(glm::vec3(SizeFactor(L) * 0.5f));
        LevelLooks::Pop(unit->object());
        return;
    }
    auto* soldier = dynamic_cast<Soldier*>(unit.get());
    if (!soldier) return;
    // These multiply the soldier's own values: at level 8 power doubles. The health refill comes
    // last, as it needs the raised maxHealth.
    soldier->power *= PowerFactor(L);
    soldier->size *= SizeFactor(L);
    if (soldier->agent) soldier->agent->speed /= SpeedDivisor(L);
    soldier->maxHealth *= HealthFactor(L);
    soldier->health(soldier->maxHealth);
}

} // namespace game
