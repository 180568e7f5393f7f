/*
 * Spins a coin until the player's king touches it, then pulls it towards that king each frame and
 * pays out on arrival. OnPickUp sets the target and the starting distance that the flight in
 * onUpdate depends on.
 */
#include "game/units/Coin.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/Loader.h"
#include "game/progression/Me.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Coin, [](engine::FieldTable<Coin>& t) { t.ref("trigger", &Coin::trigger); });

int Coin::GoldBase(int levelNumber) {
    // Level 1 gives ln 3 = 1.10, so 1; level 11 gives ln 13 = 2.56, so 3.
    return static_cast<int>(std::nearbyint(std::log(static_cast<double>(levelNumber) + 2.0)));
}

void Coin::onStart() {
    speed = static_cast<float>(engine::Random::global().range(300, 400));
    transform().setLocalScale(glm::vec3(0.0f));
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    tweens.scale(object(), 1.0f, 1.25f).setEase(engine::Ease::OutElastic);
}

void Coin::OnPickUp(King& king) {
    const Me* me = Me::me();
    // A rival king's touch changes nothing, and the coin stays for the player.
    if (!me || !me->kingdom || king.kingdom.get() != me->kingdom.get()) return;
    target = &king;
    if (trigger) trigger->setEnabled(false);
    const glm::vec3 d = king.position() - position();
    fd = glm::dot(d, d);
}

void Coin::onUpdate() {
    const float turn = glm::radians(speed * world().time().smoothDeltaTime);
    transform().setLocalRotation(transform().localRotation() * glm::angleAxis(turn, glm::vec3(0.0f, 1.0f, 0.0f)));
    King* k = target.get();
    if (!k) return;
    const glm::vec3 at = position();
    const glm::vec3 v = k->position() - at;
    // The flat distance drives the lift: the sine is near 0 at pick-up, peaks when half the
    // squared distance is left and fades at the king.
    const glm::vec3 h{v.x, 0.0f, v.z};
    // fd is 0 when picked up from the king's own spot; then there is no arc.
    const float arc = fd > 0.0f ? std::sin(glm::dot(h, h) * 3.14159265f / fd) * 0.8f : 0.0f;
    // The share of the gap closed this frame: 0.24 at distance 4, the whole gap from about 9.6,
    // never under 0.08.
    const float a = std::min(glm::dot(v, v) * 0.01f + 0.08f, 1.0f);
    transform().setPosition(at + a * v + glm::vec3(0.0f, arc, 0.0f));
    // Uses the gap from before this frame's move, with height counted at a quarter: about 1.41 on
    // the flat is close enough.
    if (v.x * v.x + 0.25f * v.y * v.y + v.z * v.z < 2.0f) Add();
}

void Coin::Add() {
    setEnabled(false);
    if (trigger) trigger->setEnabled(false);
    const int base = GoldBase(Loader::Level());
    const int amount = engine::Random::global().range(base + 1, base + 5);
    if (Me* me = Me::me()) me->AddGold(amount, position());
    world().destroy(&object());
}

} // namespace game
