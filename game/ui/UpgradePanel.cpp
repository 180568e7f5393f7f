/*
 * Sells one upgrade level and keeps the panel in step with the purse. Setup stores the type and
 * level and subscribes to gold changes; Refresh then derives the price, texts, avatar look and
 * button state from them. A purchase changes the level and sets `pressed`, after which the same
 * Refresh shows the new level with the button off. Remove ends the subscription and destroys the
 * panel.
 */
#include "game/ui/UpgradePanel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasText.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/core/MathExtensions.h"
#include "engine/storage/KeyValueStore.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/ui/SoundBoard.h"
#include "game/ui/TapButton.h"
#include "game/units/Avatar.h"
#include "game/units/AvatarManager.h"
#include "game/units/Leveler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UpgradePanel, [](engine::FieldTable<UpgradePanel>& t) {
    t.ref("header", &UpgradePanel::header);
    t.ref("levelLabel", &UpgradePanel::levelLabel);
    t.ref("button", &UpgradePanel::button);
    t.ref("avatars", &UpgradePanel::avatars);
    t.ref("gainLabel", &UpgradePanel::gainLabel);
    t.action("OnButtonPress", &UpgradePanel::OnButtonPress);
    t.action("Remove", &UpgradePanel::Remove);
});

int32_t UpgradePanel::Cost(int32_t level) {
    // Level 1 gives 1.04 steps, rounded to 1, and costs 50; level 5 gives 13.44, rounded to 13,
    // and costs 650.
    const float steps = std::log(float(level) + 1.0f) * float(level) * 1.5f;
    // Level -1 yields infinity and lower ones NaN, which would slip through the comparisons, so
    // isfinite is needed. The upper bound keeps the multiplication by 50 within 32 bits.
    if (!std::isfinite(steps) || steps < 0.0f || steps > float(INT32_MAX / 50)) return INT32_MAX;
    return MathExtensions::Round(steps) * 50;
}

std::string UpgradePanel::Gain(Unit::Type type, int32_t level) {
    // The levellers' factors at a level, and the rise from one level to the next in percent.
    const double l = std::max(0, level);
    // For a soldier at level 1 this is 1.25 / 1.125, a rise of 11 percent. At level 200 it is
    // under half a percent and rounds to 0, so the floor of 1 shows instead. Clamping the level at
    // 0 keeps the divisor at 1 or more.
    auto rise = [l](double per) { return std::max(1L, std::lround(((l + 1.0) * per + 1.0) / (l * per + 1.0) * 100.0 - 100.0)); };
    switch (type) {
    case Unit::Type::Soldier: return "+" + std::to_string(rise(0.125)) + "% power & health";
    case Unit::Type::King: return "+" + std::to_string(rise(1.0 / 50)) + "% health, +" + std::to_string(rise(1.0 / 80)) + "% speed";
    case Unit::Type::Tower: return "+" + std::to_string(rise(1.0 / 6)) + "% health, +" + std::to_string(rise(1.0 / 12)) + "% shots";
    default: return {};
    }
}

void UpgradePanel::Setup(Unit::Type t, int32_t l) {
    type = t;
    level = l;
    // Lets the button follow the purse, for instance when another panel spends gold; Remove must
    // pass the same object and method to undo it.
    Channel::Subscribe("Me.Gold", Response::Of(this, &UpgradePanel::UpdateButton));
    if (avatars) avatars->type(t);
    if (header) header->text = Upgrades::TypeName(t);
    pressed = false;
    Refresh();
}

void UpgradePanel::Refresh() {
    if (levelLabel) levelLabel->text = "Level " + std::to_string(level);
    // Must precede UpdateButton, which compares the purse with this price.
    cost = Cost(level);
    if (button) button->text(std::to_string(cost));
    ShowNextLook();
    if (gainLabel) gainLabel->text = Gain(type, level);
    UpdateButton();
}

void UpgradePanel::ShowNextLook() {
    Avatar* a = avatars ? avatars->selected.get() : nullptr;
    if (!a) return;
    if (Leveler* l = a->GetLeveler()) {
        // Buying raises `level` itself, so the look-ahead then drops to 0: at level 3 the look is
        // for 4, and once bought, 4 is the level held.
        l->lookAhead = pressed ? 0 : 1;
        l->Adjust();
    }
    if (a->animator) a->animator->setTrigger("Stab");
}

void UpgradePanel::UpdateButton(engine::Component*) {
    Me* me = Me::me();
    if (button) button->setEnabled(!pressed && me && me->gold() >= cost);
}

void UpgradePanel::OnButtonPress() {
    Me* me = Me::me();
    if (me && !pressed) {
        // The gold spent and the level bought land together or not at all.
        engine::KeyValueStore::Transaction purchase(engine::KeyValueStore::global());
        // When the purse is short nothing changes, and the transaction ends without a commit.
        if (me->Spend(cost)) {
            // At the largest value the level stays put, since adding one would overflow.
            if (level < INT32_MAX) ++level;
            if (me->upgrades) me->upgrades->Set(type, level);
            pressed = true;
            SoundBoard::Play(SoundBoard::Cue::Purchase);
            // A failed commit is only logged: level, `pressed` and the sound are not taken back.
            if (!purchase.commit()) engine::Log::error("[Upgrade] the purchase could not be saved now; it is saved on leaving");
        }
    }
    Refresh();
}

void UpgradePanel::Remove() {
    // Done before the object is destroyed, so gold changes no longer call this panel.
    Channel::Unsubscribe("Me.Gold", Response::Of(this, &UpgradePanel::UpdateButton));
    world().destroy(&object());
}

} // namespace game
