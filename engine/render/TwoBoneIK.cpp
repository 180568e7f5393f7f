/*
 * Registers the limb's target and its two pull weights as component fields, with both weights
 * ranged 0 to 1.
 */
#include "engine/render/TwoBoneIK.h"

#include "engine/assets/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TwoBoneIK, [](FieldTable<TwoBoneIK>& t) {
    t.ref("target", &TwoBoneIK::target);
    t.field("positionWeight", &TwoBoneIK::positionWeight).range(0, 1);
    t.field("rotationWeight", &TwoBoneIK::rotationWeight).range(0, 1);
});

} // namespace engine
