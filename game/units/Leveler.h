#pragma once
// Turns the upgrade level of its unit's type into the unit's statistics and looks. Every
// king, soldier and tower carries one, and so do the menu avatars, which only show the look.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class LeveledUnit;
class Upgrades;

class Leveler : public engine::Component {
public:
    bool isAvatar = false;            // level data: a menu avatar, which never touches play
    engine::Ref<Upgrades> upgrades;   // the store read at the last Adjust
    int level = 0;                    // the level read at the last Adjust
    // Added to the stored level on an avatar: the panel shows what the next purchase gives.
    int lookAhead = 0;
    engine::Ref<LeveledUnit> unit;    // the unit on the same object

    // Reads the level and applies it; see each leveller.
    virtual void Adjust() = 0;

    // The band a level falls in: level / step (integer division), never below 0 nor above last.
    static int Band(int level, int step, int last);

protected:
    void onCreate() override;
    // Looks the store and the level up again; false when there is no unit.
    bool ReadLevel();
};

} // namespace game
