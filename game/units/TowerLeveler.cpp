/*
 * Applies a tower's level to its stats and shape. Adjust either reshapes a menu avatar or raises a
 * real tower's health and its archer, and SetHeight follows the health ratio; both shape changes
 * go through Reshape, which keeps one running sequence in seq.
 */
#include "game/units/TowerLeveler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/units/Archer.h"
#include "game/units/Tower.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TowerLeveler, [](engine::FieldTable<TowerLeveler>& t) {
    t.base<Leveler>();
    t.ref("mid", &TowerLeveler::mid);
    t.ref("top", &TowerLeveler::top);
});

float TowerLeveler::Range(int level) {
    // The square is taken in 64 bits, as it would overflow a 32-bit int from level 46341. Level 4
    // gives ln(11) + 1, about 3.4.
    const int64_t L = level;
    return std::log(float(L * L / 2 + 3)) + 1.0f;
}

float TowerLeveler::AvatarScale(int level) {
    // 0.6 at level 0, 0.35 at level 25, and 0.1 from level 50 on.
    return 0.6f - 0.5f * std::clamp(float(level) / 50.0f, 0.0f, 1.0f);
}

bool TowerLeveler::isCastle() const { return unit && unit->isACastle(); }

void TowerLeveler::Reshape(float height, float seconds, engine::Ease ease, float unitScale) {
    if (engine::Sequence* running = seq.get()) running->kill();
    seq = nullptr;
    engine::SceneObject* shaft = mid.get();
    if (!shaft && !(unitScale > 0.0f)) return;
    auto& tweens = engine::TweenSystem::of(world());
    engine::Sequence& s = tweens.sequence(&object());
    if (shaft) {
        const glm::vec3 now = shaft->transform().localScale();
        s.insert(0.0f, tweens.scale(*shaft, glm::vec3(now.x, height, now.z), seconds).setEase(ease));
        if (engine::SceneObject* crown = top.get()) {
            // Aims at where the shaft will end, not where it is now, so shaft and top arrive
            // together; height 2 puts the top 0.42 above the shaft's position.
            const glm::vec3 on = shaft->transform().localPosition() + glm::vec3(0.0f, height * kTopPerScale, 0.0f);
            s.insert(0.0f, tweens.moveLocal(*crown, on, seconds).setEase(ease));
        }
    }
    if (unitScale > 0.0f && unit) s.insert(0.0f, tweens.scale(unit->object(), unitScale, seconds).setEase(ease));
    seq = &s;
}

void TowerLeveler::Adjust() {
    if (!ReadLevel()) return;
    const int L = level;
    if (isAvatar) {
        // A castle avatar would fold its shaft away: castles have no levelled shape.
        const float height = isCastle() ? 0.0f : float(L) * 0.5f + 1.0f;
        Reshape(height, 1.0f, engine::Ease::OutElastic, AvatarScale(L));
        return;
    }
    auto* tower = dynamic_cast<Tower*>(unit.get());
    if (!tower) return;
    const float m = tower->maxHealth;
    // maxHealth goes first because the health setter compares against it. At level 6 a tower with
    // 6 of 12 ends with 12 of 24.
    tower->maxHealth = m * HealthFactor(L);
    // The share of health stays as it was.
    if (m > 0.0f) tower->health(tower->health() * (tower->maxHealth / m));
    if (Archer* a = tower->archer.get()) {
        a->cooldownDuration /= CooldownDivisor(L);
        a->level = ArcherLevel(L);
    }
}

void TowerLeveler::SetHeight(float factor) {
    if (isCastle()) return;
    Reshape(float(level + 1) * factor, 0.8f, engine::Ease::OutSine, 0.0f);
}

} // namespace game
