/*
 * Watches the shared touch state and fires its hook when a touch goes down inside a box measured
 * from the screen centre. The box is built once by a delayed task with TapButton's geometry, and
 * until then it is empty and no touch counts.
 */
#include "game/ui/TapArea.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"
#include "game/control/MobileInput.h"
#include "game/core/Task.h"
#include "game/ui/TapButton.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TapArea, [](engine::FieldTable<TapArea>& t) {
    t.field("once", &TapArea::once);
    t.ref("canvas", &TapArea::canvas);
    t.ref("rectTransform", &TapArea::rectTransform);
    t.hook("OnTap", &TapArea::OnTap);
    t.action("Tap", &TapArea::Tap);
});

void TapArea::onStart() {
    if (!rectTransform) rectTransform = getComponent<engine::RectTransform>();
    Task(this, [this] {
        if (!rectTransform) return;
        hitBox = TapButton::HitBoxOf(*rectTransform);
        // The area's own canvas may scale differently from the one the rectangle sits in.
        if (canvas && rectTransform->canvas() && rectTransform->canvas() != canvas.get()) {
            // Carries the box over to the other canvas's scale: with factors 2 and 1 the ratio is
            // 2, so a box 100 wide becomes 200.
            const float ratio = canvas->scaleFactor() / rectTransform->canvas()->scaleFactor();
            hitBox = engine::CanvasRect::fromCenter(hitBox.center() * ratio, hitBox.size * ratio);
        }
    }).After(0.1f);
}

void TapArea::onUpdate() {
    if (!hitBox.empty() && hitBox.contains(TapButton::TouchFromCentre()) && MobileInput::touchDown()) Tap();
}

void TapArea::Tap() {
    // Disabled before the hook fires, so a handler that enables the area again is not overruled.
    if (once) setEnabled(false);
    OnTap.fire();
}

} // namespace game
