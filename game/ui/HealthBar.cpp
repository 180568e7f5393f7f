/*
 * Shows a unit's health as the fill of an image and its maximum as the size of the bar. Refresh
 * finds missing references and sets both; onUpdate renews only the fill, so a changed maxHealth
 * resizes the bar at the next Refresh. Level events on the Channel switch the whole object on and
 * off.
 */
#include "game/ui/HealthBar.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/Channel.h"
#include "game/units/Unit.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HealthBar, [](engine::FieldTable<HealthBar>& t) {
    t.ref("unit", &HealthBar::unit);
    t.ref("fill", &HealthBar::fill);
    t.action("Refresh", &HealthBar::Refresh);
});

glm::vec2 HealthBar::SizeFor(float maxHealth) {
    // Written as a negation so that NaN is caught too; the logarithm below needs a positive,
    // finite value.
    if (!(maxHealth > 0.0f) || !std::isfinite(maxHealth)) return {0.0f, 0.0f};
    // The natural logarithm keeps strong units' bars from growing too wide: 100 health gives about
    // 1.65 by 0.34, and the width stops at 2.
    const float a = std::max(std::min(std::log(maxHealth) * 0.25f + 0.5f, 2.0f), 0.0f);
    return {a, std::min(a / 4.8f, 0.5f)};
}

float HealthBar::Ratio() const {
    if (!unit || !(unit->maxHealth > 0.0f)) return 0.0f;
    const float r = unit->health() / unit->maxHealth;
    // clamp would let NaN through, so a ratio that is not finite shows as empty.
    return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
}

void HealthBar::Refresh() {
    if (!rectTransform) rectTransform = getComponent<engine::RectTransform>();
    // A bar placed inside a unit's template shows that unit unless told otherwise.
    if (!unit)
        if (engine::SceneObject* p = object().parent()) unit = p->getComponentInParent<Unit>();
    if (rectTransform && unit) rectTransform->sizeDelta = SizeFor(unit->maxHealth);
    if (fill) fill->fillAmount = Ratio();
}

void HealthBar::onStart() {
    Refresh();
    // Keeps a repeated start from subscribing the same handlers twice.
    if (subscribed_) return;
    subscribed_ = true;
    Channel::Subscribe("Level.Started", Response::Of(this, &HealthBar::Hide));
    Channel::Subscribe("Level.Playing", Response::Of(this, &HealthBar::Show));
    Channel::Subscribe("Level.Finished", Response::Of(this, &HealthBar::Hide));
    Channel::Subscribe("Level.Failed", Response::Of(this, &HealthBar::Hide));
}

void HealthBar::onUpdate() {
    if (fill) fill->fillAmount = Ratio();
}

void HealthBar::Show(engine::Component*) { object().setActive(true); }
// The subscriptions stay in place while the bar is hidden, since Show depends on one to switch it
// back on.
void HealthBar::Hide(engine::Component*) { object().setActive(false); }

// Each Response is rebuilt from the same object and method as in onStart, so the pairs here must
// match those there.
void HealthBar::onDestroy() {
    if (!subscribed_) return;
    Channel::Unsubscribe("Level.Started", Response::Of(this, &HealthBar::Hide));
    Channel::Unsubscribe("Level.Playing", Response::Of(this, &HealthBar::Show));
    Channel::Unsubscribe("Level.Finished", Response::Of(this, &HealthBar::Hide));
    Channel::Unsubscribe("Level.Failed", Response::Of(this, &HealthBar::Hide));
}

} // namespace game
