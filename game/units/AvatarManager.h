#pragma once
// The three menu avatars of an upgrade panel, one shown at a time by unit type.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/units/Unit.h"

namespace game {

class Avatar;

class AvatarManager : public engine::Component {
    ENGINE_COMPONENT(AvatarManager)
public:
    engine::Ref<Avatar> soldier, king, tower;
    engine::Ref<Avatar> selected;

    Unit::Type type() const { return _type; }
    // Shows the avatar of `t` in the player's colours; a type without one (Castle, Other)
    // shows the one shown before again.
    void type(Unit::Type t);

    Unit::Type _type = Unit::Type::Soldier;

protected:
    void onCreate() override;
};

} // namespace game
