#pragma once
// Points at a tower from another object (a part of the tower that rays or volumes meet).
#include "engine/runtime/Ref.h"
#include "game/units/Tower.h"
#include "game/units/Unit.h"

namespace game {

class TowerPass : public Unit {
    ENGINE_COMPONENT(TowerPass)
public:
    engine::Ref<Tower> pass;

    operator Tower*() const { return pass.get(); }
    explicit operator bool() const { return pass && pass->status != Tower::Status::Destroyed; }
};

} // namespace game
