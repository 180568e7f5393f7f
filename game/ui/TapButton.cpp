/*
 * Turns the shared touch state into button presses by testing the touch point each frame against a
 * hit box in the same centre-based pixels. A touch that goes down inside moves the state to
 * Pressed, and only from there can a release fire the event. The face and shadow snap when pressed
 * and glide back when released, with the running animation kept in `tween` so that the next press
 * can stop it. Colours come from `tint` and are worked out again whenever the component is enabled
 * or disabled.
 */
#include "game/ui/TapButton.h"

#include <algorithm>
#include <cstdio>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/control/MobileInput.h"
#include "game/core/ColorExtensions.h"
#include "game/core/Task.h"
#include "game/ui/UI.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TapButton, [](engine::FieldTable<TapButton>& t) {
    t.ref("label", &TapButton::label);
    t.ref("top", &TapButton::top);
    t.ref("bottom", &TapButton::bottom);
    t.ref("shadow", &TapButton::shadow);
    t.field("tint", &TapButton::tint).range(0, 1);
    t.hook("OnButtonPress", &TapButton::OnButtonPress);
    t.action("Show", &TapButton::Show);
    t.action("Hide", &TapButton::Hide);
});

std::string TapButton::text() const { return label ? label->text : std::string(); }

void TapButton::text(const std::string& value) {
    if (label) label->text = value;
}

void TapButton::UpdateColors() {
    using namespace ColorExtensions;
    // Grey and darker when disabled: a bright tint without its colour would read as white,
    // which looks selected rather than unavailable.
    released = enabled() ? tint : V(S(tint, 0.0f), std::min(V(tint), 0.5f));
    // Both shades are made opaque, whatever alpha the tint has.
    released = A(released, 1.0f);
    // Taken from the released shade, so it follows the disabled grey as well: a brightness of 1
    // gives 0.8, and the grey's 0.5 gives 0.4.
    pressed = A(V(released, V(released) * 0.8f), 1.0f);
    if (top) top->color = released;
    if (bottom) bottom->color = released;
}

void TapButton::onStart() {
    UpdateColors();
    // An empty box matches no touch, so the button does not react until this task or Arm has built
    // it.
    Task(this, [this] {
        if (!bottom) return;
        const engine::RectTransform* r = bottom->rectTransform();
        if (!r) return;
        hitBox = HitBoxOf(*r);
        engine::Log::info(object().name() + "->hitBox: " + Describe(hitBox));
    }).After(0.1f);
}

// Both centre and size are scaled from canvas units to pixels: with a factor of 2, a centre at
// (-45, -20) and a size of 90 by 40 give a box of 180 by 80 around (-90, -40). Without a canvas
// the factor is 1, and without a root the canvas centre is used unconverted.
engine::CanvasRect TapButton::HitBoxOf(const engine::RectTransform& rect) {
    const engine::Canvas* canvas = rect.canvas();
    const float factor = canvas ? canvas->scaleFactor() : 1.0f;
    const engine::RectTransform* root = nullptr;
    if (UI* ui = UI::appearance()) root = ui->rectTransform.get();
    if (!root && canvas) root = canvas->getComponent<engine::RectTransform>();
    const glm::vec2 centre = rect.canvasRect().center();
    const glm::vec2 local = root ? root->fromCanvas(centre) : centre;
    return engine::CanvasRect::fromCenter(local * factor, rect.size() * factor);
}

glm::vec2 TapButton::TouchFromCentre() { return MobileInput::touchPoint() - MobileInput::screenSize() * 0.5f; }

std::string TapButton::Describe(const engine::CanvasRect& r) {
    char text[160];
    // The size limit cuts off an overlong text instead of writing past the buffer.
    std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.min.x, r.min.y, r.size.x, r.size.y);
    return text;
}

void TapButton::onUpdate() {
    // Once laid out, the box follows the layout: a turned or resized screen moves the button.
    if (!hitBox.empty() && bottom)
        if (const engine::RectTransform* r = bottom->rectTransform()) hitBox = HitBoxOf(*r);
    const glm::vec2 p = TouchFromCentre();
    const bool inside = !hitBox.empty() && hitBox.contains(p);
    // Down is tested before up, so a tap reporting both in one frame still presses and then
    // releases. After sliding off, coming back inside does not press again, because that takes a
    // new touch down.
    if (inside && MobileInput::touchDown()) Press();
    if (!inside && MobileInput::touching()) Release(false);
    if (inside && MobileInput::touchUp()) Release(true);
}

void TapButton::Press() {
    if (state == State::Pressed) return;
    state = State::Pressed;
    if (top) {
        // Face and shadow both drop to offset zero, closing the gap that Release opens again to 8
        // and -4.
        if (auto* r = top->rectTransform()) r->anchoredPosition = {0.0f, 0.0f};
        top->color = pressed;
    }
    if (shadow)
        if (auto* r = shadow->rectTransform()) r->anchoredPosition = {0.0f, 0.0f};
    // A release animation still running would otherwise lift the face again on its next step.
    tween.kill();
}

void TapButton::Release(bool intentionally) {
    // Tested before the state changes: a touch that ends here but began elsewhere finds Released
    // and fires nothing. Handlers run while the state still reads Pressed.
    if (state == State::Pressed && intentionally) OnButtonPress.fire();
    if (state == State::Released) return;
    state = State::Released;
    engine::Log::info("Released: " + object().name());
    tween.kill();
    auto& tweens = engine::TweenSystem::of(world());
    // The joined tweens run side by side: face position and colour take 0.1 s, the shadow half of
    // that.
    engine::Sequence& s = tweens.sequence(this);
    engine::Ref<engine::CanvasImage> face = top, drop = shadow;
    if (engine::RectTransform* r = face ? face->rectTransform() : nullptr)
        s.join(tweens.to<float>(
            r, [r] { return r->anchoredPosition.y; }, [r](const float& y) { r->anchoredPosition.y = y; }, 8.0f, 0.1f));
    if (face)
        s.join(tweens.color(
            face.get(), [face] { return face->color; }, [face](const glm::vec4& c) { face->color = c; }, released, 0.1f));
    if (engine::RectTransform* r = drop ? drop->rectTransform() : nullptr)
        s.join(tweens.to<float>(
            r, [r] { return r->anchoredPosition.y; }, [r](const float& y) { r->anchoredPosition.y = y; }, -4.0f, 0.05f));
    // Kept so that the next Press can stop the animation midway.
    tween = s;
}

void TapButton::Show() {
    object().setActive(true);
    transform().setLocalScale(glm::vec3(0.75f));
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    engine::Ref<TapButton> self(this);
    // Grows from three quarters to full size with an elastic overshoot. After Hide the component
    // stays disabled until this ends, so touches during the pop-in do nothing.
    tweens.scale(object(), 1.0f, 0.75f).setEase(engine::Ease::OutElastic).onComplete([self] {
        if (self) self->setEnabled(true);
    });
}

void TapButton::Arm() {
    object().setActive(true);
    // Stopped before the scale is set, or a pop-in under way would go on changing it.
    engine::TweenSystem::of(world()).kill(&object());
    transform().setLocalScale(glm::vec3(1.0f));
    if (bottom)
        if (const engine::RectTransform* r = bottom->rectTransform()) hitBox = HitBoxOf(*r);
    setEnabled(true);
}

void TapButton::Hide() {
    // Disabled as well as inactive, so that a later Show starts out grey and deaf.
    setEnabled(false);
    object().setActive(false);
}

} // namespace game
