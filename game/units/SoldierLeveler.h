#pragma once
// A soldier's level: a bulkier body, a heavier weapon every three levels and shield every
// five, broader shoulders; in play harder stabs, more health, a bigger and slower soldier.
#include <string>
#include <vector>

#include "engine/render/ModelRenderer.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/Leveler.h"

namespace game {

class SoldierLeveler : public Leveler {
    ENGINE_COMPONENT(SoldierLeveler)
public:
    engine::Ref<engine::ModelRenderer> skin;  // the body, whose blend weight is its bulk
    engine::Ref<engine::ModelRenderer> weapon, shield;
    engine::Ref<engine::SceneObject> LClavicle, RClavicle;
    std::vector<std::string> weaponTypes;  // model per band, lightest first
    std::vector<std::string> shieldTypes;

    static int WeaponBand(int level) { return Band(level + 1, 3, 10); }
    static int ShieldBand(int level) { return Band(level + 1, 5, 5); }
    static float BlendWeight(int level);
    static float PowerFactor(int level) { return float(level) * 0.125f + 1.0f; }
    static float HealthFactor(int level) { return float(level) * 0.125f + 1.0f; }
    static float SizeFactor(int level) { return float(level) / 800.0f + 1.0f; }
    static float SpeedDivisor(int level) { return float(level) / 100.0f + 1.0f; }

    void Adjust() override;
};

} // namespace game
