/*
 * Plays the end-of-level sequence with tweens and delayed tasks. Show activates the object, sets
 * texts and tint at once and shrinks header and button to zero scale, so that the later steps can
 * reveal them. Hide reverses the visible parts but leaves the object active.
 */
#include "game/ui/EndScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/Task.h"
#include "game/ui/StatsPanel.h"
#include "game/ui/TapButton.h"
#include "game/ui/UI.h"

namespace game {

ENGINE_REGISTER_COMPONENT(EndScreen, [](engine::FieldTable<EndScreen>& t) {
    t.ref("message", &EndScreen::message);
    t.ref("button", &EndScreen::button);
    t.ref("overlay", &EndScreen::overlay);
    t.ref("stats", &EndScreen::stats);
    t.ref("detail", &EndScreen::detail);
    t.action("Hide", &EndScreen::Hide);
});

namespace {
engine::ValueTween<float>& fadeOf(engine::TweenSystem& tweens, engine::CanvasGraphic* g, float alpha, float seconds) {
    engine::Ref<engine::CanvasGraphic> r(g);
    return tweens.fade(g, [r] { return r->color; }, [r](const glm::vec4& c) { r->color = c; }, alpha, seconds);
}
} // namespace

void EndScreen::Show(const std::string& header, const std::string& btn, glm::vec4 c) {
    object().setActive(true);
    if (message) message->text = header;
    if (button) {
        button->text(btn);
        button->tint = c;
        button->UpdateColors();
    }
    auto& tweens = engine::TweenSystem::of(world());
    if (overlay) fadeOf(tweens, overlay.get(), 0.5f, 0.4f);
    if (message) message->transform().setLocalScale(glm::vec3(0.0f));
    // The task runs 0.3 s later, so it captures its own references and tests them again then.
    engine::Ref<engine::CanvasText> m = message;
    engine::Ref<StatsPanel> s = stats;
    Task(this, [m, s] {
        if (m) {
            auto& tw = engine::TweenSystem::of(m->world());
            // The scale tween belongs to the object and the fade to the text, so both are killed,
            // or leftovers of an earlier Show would compete with the new ones.
            tw.kill(&m->object());
            tw.kill(m.get());
            tw.scale(m->object(), 1.0f, 0.75f).setEase(engine::Ease::OutElastic);
            fadeOf(tw, m.get(), 1.0f, 1.0f);
        }
        // 0.75 s is also the length of the header's scale tween, so the statistics begin as it
        // ends.
        if (s) s->Show(0.75f);
    }).After(0.3f);
    if (button) {
        button->transform().setLocalScale(glm::vec3(0.0f));
        UI* ui = UI::appearance();
        engine::Ref<TapButton> b = button;
        // With no UI instance the button still appears; only a UI with showButton off leaves it at
        // zero scale.
        if (!ui || ui->showButton)
            Task(this, [b] {
                if (b) b->Show();
            }).After(2.0f);
    }
}

void EndScreen::ShowDetail(const std::string& text) {
    if (detail) detail->text = text;
}

void EndScreen::Hide() {
    if (button) button->Hide();
    // Zero alpha lets the next Show fade the header in from nothing.
    if (message) message->color = {1.0f, 1.0f, 1.0f, 0.0f};
    if (overlay) fadeOf(engine::TweenSystem::of(world()), overlay.get(), 0.0f, 0.4f);
}

} // namespace game
