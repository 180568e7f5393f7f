/*
 * Adjust first applies the level's looks to an avatar and a playing king alike. An avatar then
 * hands over to the real king's leveler and stops there. A playing king goes on to speed and
 * health, which are computed from the values saved on the first run, so a repeated call doesn't
 * compound them.
 */
#include "game/units/KingLeveler.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/control/Player.h"
#include "game/ui/HealthBar.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/LevelLooks.h"

namespace game {

ENGINE_REGISTER_COMPONENT(KingLeveler, [](engine::FieldTable<KingLeveler>& t) {
    t.base<Leveler>();
    t.ref("cape", &KingLeveler::cape);
    t.ref("crown", &KingLeveler::crown);
    t.ref("LClavicle", &KingLeveler::LClavicle);
    t.ref("RClavicle", &KingLeveler::RClavicle);
    t.field("capeTypes", &KingLeveler::capeTypes);
    t.field("crownTypes", &KingLeveler::crownTypes);
});

void KingLeveler::Adjust() {
    if (!ReadLevel()) return;
    const int L = level;
    // The bands add one to the level before dividing: level 3 gives crown 4/5 = 0 and cape 4/4 =
    // 1, and level 4 gives 1 for both.
    LevelLooks::Wear(crown.get(), crownTypes, CrownBand(L));
    LevelLooks::Wear(cape.get(), capeTypes, CapeBand(L));
    LevelLooks::Spread(LClavicle.get(), RClavicle.get(), float(L) / 500.0f + 0.03f);
    unit->transform().setLocalScale(glm::vec3(float(L) / 5000.0f + 1.0f));
    LevelLooks::Pop(unit->object());

    if (isAvatar) {
        Kingdom* k = unit->kingdom.get();
        King* real = k ? k->king.get() : nullptr;
        // The test against this stops endless recursion if the kingdom's king is the avatar
        // itself.
        if (real && real->GetLeveler() && real->GetLeveler() != this) real->GetLeveler()->Adjust();
        return;
    }
    auto* king = dynamic_cast<King*>(unit.get());
    if (!king) return;
    Player* mover = king->player.get();
    if (!based_) {
        based_ = true;
        baseSpeed_ = mover ? mover->maximumSpeed : 0.0f;
        baseHealth_ = king->maxHealth;
    }
    if (mover) mover->maximumSpeed = baseSpeed_ * SpeedFactor(L);
    // At level 25 the factor is 1.5, so a base of 100 becomes 150. The refill below needs this new
    // maximum.
    king->maxHealth = baseHealth_ * HealthFactor(L);
    if (king->healthBar) king->healthBar->Refresh();
    king->health(king->maxHealth);
}

} // namespace game
