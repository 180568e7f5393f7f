#pragma once
// A unit whose statistics and looks follow its kingdom's upgrade level through a leveller.
// Until levellers exist, a unit without one skips the leveller's steps.
#include "engine/runtime/Ref.h"
#include "game/units/Unit.h"

namespace game {

class Leveler;

class LeveledUnit : public Unit {
public:
    engine::Ref<Leveler> leveler;
};

} // namespace game
