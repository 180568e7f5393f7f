#pragma once
// A tower that is never rebuilt. The castle named as a kingdom's capital is that kingdom's
// life: ruining it, or covering it with a playing rival's land, ends the kingdom.
#include "game/units/Tower.h"

namespace game {

class Castle : public Tower {
    ENGINE_COMPONENT(Castle)
public:
    Castle() { type = Type::Castle; }
    bool isCapital() const;

    void Destroy() override;
    void Repair(float amount) override;

protected:
    void Activate() override;
    void OnTerritory(Territory& t) override;
};

} // namespace game
