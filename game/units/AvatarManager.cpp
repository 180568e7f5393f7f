/*
 * Shows at most one menu avatar at a time: all are hidden at creation, and choosing a type hides
 * them again before the chosen one is set up and shown.
 */
#include "game/units/AvatarManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "game/progression/Me.h"
#include "game/units/Avatar.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AvatarManager, [](engine::FieldTable<AvatarManager>& t) {
    t.ref("soldier", &AvatarManager::soldier);
    t.ref("king", &AvatarManager::king);
    t.ref("tower", &AvatarManager::tower);
});

namespace {
void show(Avatar* a, bool on) {
    if (a) a->object().setActive(on);
}
} // namespace

void AvatarManager::onCreate() {
    for (Avatar* a : {soldier.get(), king.get(), tower.get()}) show(a, false);
}

void AvatarManager::type(Unit::Type t) {
    _type = t;
    for (Avatar* a : {soldier.get(), king.get(), tower.get()}) show(a, false);
    switch (t) {
        case Unit::Type::Tower: selected = tower; break;
        case Unit::Type::King: selected = king; break;
        case Unit::Type::Soldier: selected = soldier; break;
        // Leaves the earlier selection in place; if there is none yet, the panel stays empty.
        default: break;
    }
    Avatar* a = selected.get();
    if (!a) return;
    Me* me = Me::me();
    // Runs on each choice, so the colours follow the player's current kingdom.
    a->Setup(me ? me->kingdom.get() : nullptr);
    show(a, true);
}

} // namespace game
