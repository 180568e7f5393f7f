/*
 * Watches Territory.Update from start to destruction and weighs the player's land against the
 * neutral kingdom's territory.
 */
#include "game/ui/Guide.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Guide, [](engine::FieldTable<Guide>&) {});

void Guide::onStart() {
    subscribed_ = true;
    Channel::Subscribe("Territory.Update", Response::Of(this, &Guide::TerritoryUpdade));
}

void Guide::onDestroy() {
    // An object destroyed before its start never subscribed, so there is nothing to undo.
    if (subscribed_) Channel::Unsubscribe("Territory.Update", Response::Of(this, &Guide::TerritoryUpdade));
}

void Guide::TerritoryUpdade(engine::Component* source) {
    auto* land = dynamic_cast<Territory*>(source);
    Me* me = Me::me();
    const Kingdom* neutral = Kingdoms::Neutral();
    // Updates from other kingdoms' land are ignored.
    if (!land || !me || !me->kingdom || me->kingdom->territory.get() != land) return;
    // The negated comparison rejects NaN as well as zero, which protects the division below.
    if (!neutral || !neutral->territory || !(neutral->territory->area() > 0.0f)) return;
    // Land of 16 against 100 gives 0.16 and removes the whole object, not just this component.
    if (land->area() / neutral->territory->area() > 0.15f) world().destroy(&object());
}

} // namespace game
