#pragma once
// A kingdom's list of units; registered units are placed under the manager's object.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Kingdom;
class Unit;

class UnitManager : public engine::Component {
    ENGINE_COMPONENT(UnitManager)
public:
    engine::Ref<Kingdom> kingdom;             // set by Kingdom::Setup
    std::vector<engine::Ref<Unit>> units;     // non-owning, in registration order; duplicates allowed

    int count() const { return static_cast<int>(units.size()); }
    void Register(Unit* u);
    void Release(Unit* u);
    void TransferTo(UnitManager* other);

    auto begin() const { return units.begin(); }
    auto end() const { return units.end(); }
};

} // namespace game
