#pragma once
// Marks a child of the island's territory object as a shape that makes a bay or lake cut out of the land.
// The outline is the object's mesh; the island builder reads it.
#include "engine/runtime/Component.h"

namespace game {

class Subtractive : public engine::Component {
    ENGINE_COMPONENT(Subtractive)
};

} // namespace game
