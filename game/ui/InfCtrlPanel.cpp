/*
 * Advance moves a place along the path and Target turns it into a point, which the finger chases
 * with a lag. The direction flips at both ends, and since it also mirrors the height, the way back
 * draws the other half of the eight.
 */
#include "game/ui/InfCtrlPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"
#include "game/core/Task.h"

namespace game {

ENGINE_REGISTER_COMPONENT(InfCtrlPanel, [](engine::FieldTable<InfCtrlPanel>& t) {
    t.ref("header", &InfCtrlPanel::header);
    t.ref("finger", &InfCtrlPanel::finger);
    t.ref("trail", &InfCtrlPanel::trail);
    t.field("scale", &InfCtrlPanel::scale);
    t.field("speed", &InfCtrlPanel::speed);
    t.field("direction", &InfCtrlPanel::direction).range(-1, 1);
});

glm::vec2 InfCtrlPanel::Target(float t, float direction, float scale) {
    const float x = t - 1.0f;
    // At t = 1.5, direction -1 and scale 100, x is 0.5 and the point is about (-50, 29). The max
    // keeps rounding from putting a negative number under the root.
    return {-scale * x, scale * direction * (-0.67f * x * std::sqrt(std::max(0.0f, 1.0f - x * x)))};
}

void InfCtrlPanel::Advance(float dt) {
    // The divisor is 1 in the middle and 2 at the ends, where the sweep runs at half speed.
    t += dt * speed * direction / ((t - 1.0f) * (t - 1.0f) + 1.0f);
    if (t > 2.0f || t < 0.0f) direction = -direction;
    // Pulls the place back inside the limits, so the next frame does not flip the direction again.
    t = std::clamp(t, 0.001f, 1.999f);
}

void InfCtrlPanel::onStart() {
    t = 2.0f;
    if (trail) {
        trail->setEnabled(false);
        engine::Ref<engine::TrailRenderer> tr = trail;
        // The trail may be gone when the delay ends, hence the check.
        Task(this, [tr] {
            if (tr) tr->setEnabled(true);
        }).After(0.15f);
    }
    if (finger) finger->anchoredPosition = Target(t, direction, scale);
}

void InfCtrlPanel::onUpdate() {
    Advance(world().time().smoothDeltaTime);
    if (finger) finger->anchoredPosition += (Target(t, direction, scale) - finger->anchoredPosition) * 0.1f;
}

} // namespace game
