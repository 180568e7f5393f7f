#pragma once
// An arrow: jumps in an arc to its target and hurts it by the target's kind on arrival; one
// that lands without a target lies still and fades.
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Unit;

class Projectile : public engine::Component {
    ENGINE_COMPONENT(Projectile)
public:
    float power = 1.0f;
    engine::Ref<Unit> target;
    glm::vec3 latePos{0.0f};  // where it was at the end of the last frame
    float decay = 1.0f;       // seconds a landed arrow lies before it fades

    void ShootAt(Unit* t);
    // Damage factor by target kind: kings 2, buildings 1, anything else 4.
    static float DamageFactor(const Unit& t);

protected:
    void onCreate() override;
    void onLateUpdate() override;

private:
    void Fly();
    bool fading_ = false;
};

} // namespace game
