/*
 * Passes one lifetime and one material on to the trail renderers in the list, skipping empty
 * references; only the lifetime is remembered for reading back.
 */
#include "game/ui/SpeedTrail.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SpeedTrail, [](engine::FieldTable<SpeedTrail>& t) { t.ref("trails", &SpeedTrail::trails); });

void SpeedTrail::length(float value) {
    _length = value;
    for (auto& trail : trails)
        if (trail) trail->time = value;
}

void SpeedTrail::Repaint(const engine::MaterialPtr& m) {
    for (auto& trail : trails)
        if (trail) trail->material = m;
}

} // namespace game
