/*
 * Animates the gold label toward the purse held by Me. onStart adopts the purse as the shown
 * amount, so nothing counts up at first, and records the resting position. onUpdate then steps the
 * amount and shakes the panel around that position; without a Me it changes nothing.
 */
#include "game/ui/GoldPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"
#include "engine/canvas/TextFormat.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/progression/Me.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GoldPanel, [](engine::FieldTable<GoldPanel>& t) {
    t.ref("rectTransform", &GoldPanel::rectTransform);
    t.ref("goldLabel", &GoldPanel::goldLabel);
});

int32_t GoldPanel::Step(int32_t shown, int32_t purse) {
    // In 64 bits: a gap across the whole int range must not overflow on the way.
    const int64_t d = int64_t(purse) - int64_t(shown);
    if (std::llabs(d) <= 5) return purse;
    // From 0 to 100 the step is 25 + 1, giving 26; from 100 to 0 it gives 74. Gaps of 5 or less
    // are settled above, so the step cannot pass the purse.
    const int64_t next = int64_t(shown) + MathExtensions::Round(double(d) * 0.25) + (d >= 0 ? 1 : -1);
    return int32_t(next);
}

void GoldPanel::onStart() {
    if (!rectTransform) rectTransform = getComponent<engine::RectTransform>();
    if (Me* me = Me::me()) gold = me->gold();
    if (goldLabel) goldLabel->text = engine::TextFormat::N0(gold);
    if (rectTransform) initPos = rectTransform->anchoredPosition;
}

void GoldPanel::onUpdate() {
    Me* me = Me::me();
    if (!me) return;
    // Measured before the step; once it is 0 the shake is 0 too and the panel rests at initPos.
    const int64_t d = int64_t(me->gold()) - int64_t(gold);
    gold = Step(gold, me->gold());
    const float a = float(std::llabs(d));
    // The gap sets both the strength and the speed of the shake, which stays within 2.5 either
    // way.
    const float y = std::clamp(a * std::sin((a + 3.0f) * float(world().time().time)) * 0.5f, -2.5f, 2.5f);
    if (rectTransform) rectTransform->anchoredPosition = initPos + glm::vec2(0.0f, y);
    if (goldLabel) goldLabel->text = engine::TextFormat::N0(gold);
}

} // namespace game
