#pragma once
// A unit whose statistics and looks follow its kingdom's upgrade level through a leveller.
#include "engine/runtime/Ref.h"
#include "game/units/Unit.h"

namespace game {

class Leveler;

class LeveledUnit : public Unit {
public:
    engine::Ref<Leveler> leveler;

    // The leveller on this unit's object, found on first use (a unit may be set up before
    // its leveller is created); null without one.
    Leveler* GetLeveler();
};

} // namespace game
