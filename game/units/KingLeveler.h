#pragma once
// A king's level: a heavier crown and cape every few levels, broader shoulders, a slightly
// bigger body; in play a faster mover and more health. The menu's king avatar also brings
// the player's king up to date, so a purchase shows in play at once.
#include <string>
#include <vector>

#include "engine/render/ModelRenderer.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/Leveler.h"

namespace game {

class KingLeveler : public Leveler {
    ENGINE_COMPONENT(KingLeveler)
public:
    engine::Ref<engine::ModelRenderer> cape;
    engine::Ref<engine::ModelRenderer> crown;
    engine::Ref<engine::SceneObject> LClavicle, RClavicle;
    std::vector<std::string> capeTypes;   // model per band, lightest first
    std::vector<std::string> crownTypes;

    static int CrownBand(int level) { return Band(level + 1, 5, 4); }
    static int CapeBand(int level) { return Band(level + 1, 4, 3); }
    static float SpeedFactor(int level) { return float(level) / 80.0f + 1.0f; }
    static float HealthFactor(int level) { return float(level) / 50.0f + 1.0f; }

    void Adjust() override;

private:
    // The king's own speed and health before any level: adjusting again (each menu refresh
    // does) recomputes from them, so play depends on the level alone.
    bool based_ = false;
    float baseSpeed_ = 0.0f;
    float baseHealth_ = 0.0f;
};

} // namespace game
