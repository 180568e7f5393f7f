#pragma once
// One entry of the player's upgrades store on the start screen: the type, its level and the
// price of the next one on the button. One purchase per panel per visit; the button is live
// exactly while nothing was bought here and the purse holds the price.
#include <string>
#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/units/Unit.h"

namespace engine {
class CanvasText;
}

namespace game {

class TapButton;
class AvatarManager;

class UpgradePanel : public engine::Component {
    ENGINE_COMPONENT(UpgradePanel)
public:
    engine::Ref<engine::CanvasText> header, levelLabel;
    engine::Ref<engine::CanvasText> gainLabel;  // optional: what the next level gives
    engine::Ref<TapButton> button;
    engine::Ref<AvatarManager> avatars;  // shows the look the next purchase gives
    Unit::Type type = Unit::Type::Soldier;
    int32_t level = 1;
    int32_t cost = 0;
    bool pressed = false;  // an upgrade was bought through this panel

    // round(ln(level + 1) * level * 1.5) * 50 in single precision, halves to even. A level
    // whose price has no sensible value (below 0, or past the purse's range) costs the most a
    // purse can hold, so it can never be bought.
    static int32_t Cost(int32_t level);
    // What buying the level after `level` gives, in words: "+11% power & health".
    static std::string Gain(Unit::Type type, int32_t level);

    void Setup(Unit::Type t, int32_t l);
    void Refresh();
    void UpdateButton(engine::Component* source = nullptr);
    void OnButtonPress();
    void Remove();

private:
    // The shown avatar dressed for the level on offer (the one just bought, once bought).
    void ShowNextLook();
};

} // namespace game
