/*
 * Shoots at a random entry of `targets` each time the cooldown runs out, by copying the projectile
 * template close to the archer and sending the copy off. While the current level is still in its
 * Started state the update returns early, which holds both the shooting and the cooldown.
 */
#include "game/units/Archer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "game/core/RandomExtensions.h"
#include "game/flow/Level.h"
#include "game/ui/SoundBoard.h"
#include "game/units/Projectile.h"
#include "game/units/Unit.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Archer, [](engine::FieldTable<Archer>& t) {
    t.field("cooldownDuration", &Archer::cooldownDuration).range(0.1, 5);
    t.ref("projectile", &Archer::projectile);
    t.field("level", &Archer::level);
});

void Archer::onStart() {
    // Anything listed before the start is dropped.
    targets.clear();
    // Begins on cooldown, so the first shot waits a full interval.
    cooldown = TimedBool(cooldownDuration, true);
}

void Archer::onUpdate() {
    Level* l = Level::current();
    if (l && l->isStarted()) return;
    if (!targets.empty() && !cooldown) {
        if (engine::SceneObject* original = projectile.get()) {
            // The arrow appears at a random point within 0.8 units of the archer.
            const glm::vec3 at = transform().position() + 0.8f * engine::Random::global().insideUnitSphere();
            engine::SceneObject* copy = world().instantiate(*original, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            SoundBoard::Play(SoundBoard::Cue::Arrow, 0.5f);
            if (Projectile* arrow = copy ? copy->getComponent<Projectile>() : nullptr) {
                const engine::Ref<Unit> pick = RandomExtensions::RandomPick(targets);
                arrow->ShootAt(pick.get());
                // Set after the shot: the flight keeps the template's power.
                arrow->power = static_cast<float>(level) / 5.0f + 1.0f;
            }
        }
        // Restarted even when no projectile is set.
        cooldown = TimedBool(cooldownDuration, true);
    }
    // Runs without targets too, so an archer that has been idle long enough shoots as soon as one
    // is listed.
    cooldown.OnUpdate(world().time().deltaTime);
}

} // namespace game
