/*
 * Flies an arrow by tween and works out from its movement whether it is still in the air. ShootAt
 * fixes the landing point and starts the jump; after that, Fly compares each frame's position with
 * latePos. While the arrow moves, it turns along its path and checks for a hit; once it lies
 * still, decay runs down and it fades out.
 */
#include "game/units/Projectile.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/control/Player.h"
#include "game/progression/Me.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Unit.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Projectile, [](engine::FieldTable<Projectile>& t) {
    t.field("power", &Projectile::power).range(0.5, 10);
});

float Projectile::DamageFactor(const Unit& t) {
    if (t.isKing()) return 2.0f;
    if (t.isABuilding()) return 1.0f;
    return 4.0f;
}

void Projectile::onCreate() { latePos = transform().position(); }

void Projectile::ShootAt(Unit* t) {
    if (!t) return;
    target = t;
    decay = 1.0f + 0.5f * engine::Random::global().value();
    transform().setLocalScale(glm::vec3(0.0f));
    glm::vec3 aim = t->position();
    if (t->isKing()) {
        const Me* me = Me::me();
        // The cast relies on isKing() being true for King objects alone.
        auto* king = static_cast<King*>(t);
        if (me && me->kingdom && king->kingdom.get() == me->kingdom.get() && king->player && king->player->body())
            aim += king->player->body()->velocity() / power;  // leads the player
    }
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    tweens.scale(object(), power * 0.125f + 1.0f, 0.3f);
    tweens.jump(object(), aim, power * 0.125f + 2.0f, 1, 1.0f / power).setEase(engine::Ease::InSine);
}

void Projectile::Fly() {
    const glm::vec3 p = transform().position();
    const glm::vec3 m = p - latePos;
    auto& tweens = engine::TweenSystem::of(world());
    // Squared, so a step of more than 0.01 units counts as flying.
    if (glm::dot(m, m) > 0.0001f) {
        transform().setRotation(engine::lookRotation(m));
        Unit* t = target.get();
        if (!t) {
            // An arrow whose target vanishes in flight goes at once, without the fade.
            world().destroy(&object());
            return;
        }
        const glm::vec3 d = t->position() - p;
        // A squared distance again: the arrow hits within about 0.82 units of the target's
        // position, wherever the jump was aimed.
        if (glm::dot(d, d) < 0.67f) {
            // Straight to health: the arrow does not become the victim's target.
            t->health(t->health() - DamageFactor(*t) * power);
            tweens.kill(&object());
            world().destroy(&object());
        }
        return;
    }
    decay -= world().time().deltaTime;
    if (decay < 0.0f && !fading_) {
        // Decay stays below zero during the fade, so without this flag each frame would restart
        // it.
        fading_ = true;
        tweens.kill(&object());
        engine::Ref<engine::SceneObject> self = &object();
        tweens.scale(object(), 0.0f, 0.2f).onComplete([self] {
            if (self) self->world().destroy(self.get());
        });
    }
}

// After the tweens have moved it this frame: the step since the last frame is what counts.
void Projectile::onLateUpdate() {
    // Fly must run before latePos is updated, or the step would be zero and the arrow would count
    // as landed.
    Fly();
    latePos = transform().position();
}

} // namespace game
