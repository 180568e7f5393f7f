/*
 * Registers the component and its two speeds as level-data fields, each given the range -1 to 1.
 */
#include "game/control/ConstantInput.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ConstantInput, [](engine::FieldTable<ConstantInput>& t) {
    t.field("horizontalSpeed", &ConstantInput::horizontalSpeed).range(-1, 1);
    t.field("verticalSpeed", &ConstantInput::verticalSpeed).range(-1, 1);
});

} // namespace game
