#pragma once
// A tower's level: in play more health (the same share of it), a faster archer with harder
// arrows and a longer reach; a shaft that stands taller with the level and shrinks with the
// tower's health. A castle keeps its height.
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "game/units/Leveler.h"

namespace game {

class TowerLeveler : public Leveler {
    ENGINE_COMPONENT(TowerLeveler)
public:
    engine::Ref<engine::SceneObject> mid;  // the shaft, scaled in height
    engine::Ref<engine::SceneObject> top;  // rides on the shaft
    engine::Ref<engine::Sequence> seq;     // the running height change

    // Shaft scale per unit of shaft height, and where the top sits on a shaft of scale 1.
    static constexpr float kTopPerScale = 0.21f;
    static float HealthFactor(int level) { return float(level) / 6.0f + 1.0f; }
    static float CooldownDivisor(int level) { return float(level) / 12.0f + 1.0f; }
    static int ArcherLevel(int level) { return 2 * level; }
    // The ring's reach for a level: ln(L*L/2 + 3) + 1, the halving an integer one.
    static float Range(int level);
    // The menu avatar's scale: the taller the tower, the smaller the avatar.
    static float AvatarScale(int level);

    void Adjust() override;
    // Shaft height for a health ratio: (level + 1) x factor; a castle never changes.
    void SetHeight(float factor);

private:
    bool isCastle() const;
    // Replaces the running height change: the shaft to `height` (its width kept) and the top
    // onto it, over `seconds`; the unit's own scale to `unitScale` too when that is positive.
    void Reshape(float height, float seconds, engine::Ease ease, float unitScale);
};

} // namespace game
