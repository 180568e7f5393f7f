/*
 * Holds what units share: an owner, health and the tests between sides. Damage enters at GetHit
 * and runs through the virtual health setter to the virtual Destroy, so a subclass can change
 * either step.
 */
#include "game/units/Unit.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/geometry/Territory.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_BASE(Unit, [](engine::FieldTable<Unit>& t) {
    // "type" names the component in level data, so the unit kind goes by "unitType".
    t.field("unitType", &Unit::type)
        .names({{"Soldier", Unit::Type::Soldier},
                {"King", Unit::Type::King},
                {"Tower", Unit::Type::Tower},
                {"Castle", Unit::Type::Castle},
                {"Other", Unit::Type::Other}});
    t.field("maxHealth", &Unit::maxHealth).atLeast(0);
    // Loading writes the field itself, so a stored 0 does not set off Destroy.
    t.field("health", &Unit::_health).atLeast(0);
});

glm::vec3 Unit::position() const { return transform().position(); }

void Unit::health(float value) {
    _health = value;
    if (value <= 0.0f) Destroy();
}

void Unit::Setup(Kingdom* k) { kingdom = k; }

void Unit::Destroy() { world().destroy(&object()); }

// Sides are compared by pointer: two units without a kingdom are allies, and one without is an
// enemy to one with.
bool Unit::isEnemy(const Unit& u) const { return u.kingdom.get() != kingdom.get(); }
bool Unit::isAlly(const Unit& u) const { return u.kingdom.get() == kingdom.get(); }
bool Unit::isCitizen(const Kingdom* k) const { return kingdom.get() == k; }

void Unit::TerritoryCheck(engine::SceneObject& obj, const std::function<void(Territory&)>& pass) {
    if (obj.layer() != kTerritoryLayer) return;
    if (Territory* t = obj.getComponent<Territory>()) pass(*t);
}

void Unit::GetHit(float damage, Unit* hitter) {
    // The new health is not clamped, and target still holds its former value while the setter
    // runs.
    health(health() - damage);
    target = hitter;
}

} // namespace game
