/*
 * Switches a RectTransform between two sets of placement values by the shape of the screen. The
 * portrait set is captured once at creation, before the first Apply() can overwrite it.
 */
#include "engine/canvas/LandscapeRect.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LandscapeRect, [](FieldTable<LandscapeRect>& t) {
    t.field("anchorMin", &LandscapeRect::anchorMin);
    t.field("anchorMax", &LandscapeRect::anchorMax);
    t.field("anchoredPosition", &LandscapeRect::anchoredPosition);
    t.field("sizeDelta", &LandscapeRect::sizeDelta);
});

void LandscapeRect::onCreate() {
    if (const RectTransform* r = getComponent<RectTransform>()) {
        tallMin_ = r->anchorMin;
        tallMax_ = r->anchorMax;
        tallPosition_ = r->anchoredPosition;
        tallSize_ = r->sizeDelta;
    }
    Apply();
}

void LandscapeRect::Apply() {
    RectTransform* r = getComponent<RectTransform>();
    if (!r) return;
    const glm::vec2 screen = Canvas::screenSize();
    // A square screen counts as portrait.
    const int wide = screen.x > screen.y ? 1 : 0;
    // Writes only when the orientation flips, so changes made to the rectangle by other code last
    // until then. The initial -1 matches neither, so the first call always writes.
    if (wide == applied_) return;
    applied_ = wide;
    r->anchorMin = wide ? anchorMin : tallMin_;
    r->anchorMax = wide ? anchorMax : tallMax_;
    r->anchoredPosition = wide ? anchoredPosition : tallPosition_;
    r->sizeDelta = wide ? sizeDelta : tallSize_;
}

} // namespace engine
