#pragma once
// Marks a child of the island's territory object as a shape that makes land.
// The outline is the object's mesh; the island builder reads it.
#include "engine/runtime/Component.h"

namespace game {

class Additive : public engine::Component {
    ENGINE_COMPONENT(Additive)
};

} // namespace game
