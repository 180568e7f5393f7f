/*
 * Dresses a menu model in its kingdom's material and slows its animation, without calling the base
 * setup.
 */
#include "game/units/Avatar.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Avatar, [](engine::FieldTable<Avatar>& t) {
    t.base<Unit>();
    t.ref("renderers", &Avatar::renderers);
    t.ref("animator", &Avatar::animator);
});

void Avatar::onStart() {
    if (animator) animator->setFloat("speed", 0.2f);
}

void Avatar::Setup(Kingdom* k) {
    kingdom = k;
    if (animator) animator->setFloat("speed", 0.1f);
    // A null kingdom is stored too; the model then keeps its present materials.
    if (!k) return;
    for (auto& r : renderers)
        if (r) r->setMaterial(k->Color());
}

} // namespace game
