/*
 * Starts with its width scaled to zero, then on request copies the profile's statistics into the
 * texts and eases back to full size. Without a profile the texts keep what they had, but the panel
 * still unfolds.
 */
#include "game/ui/StatsPanel.h"

#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/TextFormat.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/progression/Me.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StatsPanel, [](engine::FieldTable<StatsPanel>& t) {
    t.ref("area", &StatsPanel::area);
    t.ref("draft", &StatsPanel::draft);
    t.ref("kills", &StatsPanel::kills);
    t.ref("casualities", &StatsPanel::casualities);
});

void StatsPanel::onStart() { transform().setLocalScale({0.0f, 1.0f, 1.0f}); }

void StatsPanel::Show(float delay) {
    if (Me* me = Me::me()) {
        const Stats s = me->GetStats();
        if (area) area->text = engine::TextFormat::F0(s.area) + " ft\u00b2";
        if (draft) draft->text = std::to_string(s.enlisted);
        // Widened to 64 bits before the addition, so the largest 32-bit count cannot overflow; a
        // stored 4 is shown as 5.
        if (kills) kills->text = std::to_string(int64_t(s.kills) + 1);
        if (casualities) casualities->text = std::to_string(s.casualities);
    }
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    tweens.scale(object(), glm::vec3(1.0f), 0.25f).setEase(engine::Ease::OutSine).setDelay(delay);
}

} // namespace game
