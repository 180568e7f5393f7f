/*
 * Fills the upgrade list once, at start, by copying the template under `item` for each type and
 * level the player's upgrades hold. Hiding runs the other way: button and panels shrink while the
 * overlay fades, and the end of the fade switches the whole object off.
 */
#include "game/ui/StartScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/HorizontalLayoutGroup.h"
#include "engine/canvas/VerticalLayoutGroup.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/ui/TapButton.h"
#include "game/ui/UpgradePanel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StartScreen, [](engine::FieldTable<StartScreen>& t) {
    t.ref("button", &StartScreen::button);
    t.ref("overlay", &StartScreen::overlay);
    t.ref("item", &StartScreen::item);
    t.ref("upgradeTemplate", &StartScreen::upgradeTemplate);
});

void StartScreen::onStart() {
    Me* me = Me::me();
    if (!upgradeTemplate || !item || !me || !me->upgrades) return;
    for (const auto& [type, level] : *me->upgrades) {
        engine::SceneObject* copy = world().instantiate(*upgradeTemplate, &item->object());
        if (UpgradePanel* panel = copy ? copy->getComponent<UpgradePanel>() : nullptr) panel->Setup(type, level);
    }
    // The copies were only just added, so the layout is run now; the container may carry either
    // kind of group, hence both lookups.
    if (auto* layout = item->getComponent<engine::VerticalLayoutGroup>()) layout->ForceUpdate();
    if (auto* layout = item->getComponent<engine::HorizontalLayoutGroup>()) layout->ForceUpdate();
}

void StartScreen::Hide() {
    auto& tweens = engine::TweenSystem::of(world());
    if (button) {
        // A tween still running on the button would compete with the new one for its scale.
        tweens.kill(&button->object());
        tweens.scale(button->object(), 0.0f, 0.2f);
    }
    if (item) {
        tweens.kill(&item->object());
        tweens.scaleY(item->object(), 0.0f, 0.1f);
    }
    // The callback fires 0.4 s later, when the screen may already be destroyed; the reference lets
    // it check first.
    engine::Ref<StartScreen> self(this);
    if (overlay) {
        engine::Ref<engine::CanvasImage> o = overlay;
        tweens.kill(o.get());
        tweens.fade(o.get(), [o] { return o->color; }, [o](const glm::vec4& c) { o->color = c; }, 0.0f, 0.4f)
            .onComplete([self] {
                if (self) self->object().setActive(false);
            });
    } else {
        // With no overlay there is no fade to wait for, so the object goes inactive at once.
        object().setActive(false);
    }
}

} // namespace game
