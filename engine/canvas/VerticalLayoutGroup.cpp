/*
 * Walks the active child rectangles once, keeping a running distance below the group's top edge,
 * and writes anchors, sizes and positions into each child. The total is then used for the group's
 * own height if asked. Children hang from the top anchor, so changing that height afterwards
 * doesn't alter their distance from the top.
 */
#include "engine/canvas/VerticalLayoutGroup.h"

#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(VerticalLayoutGroup, [](FieldTable<VerticalLayoutGroup>& t) {
    t.field("padding", &VerticalLayoutGroup::padding);
    t.field("spacing", &VerticalLayoutGroup::spacing);
    t.field("childAlignment", &VerticalLayoutGroup::childAlignment)
        .names({{"Start", VerticalLayoutGroup::Align::Start},
                {"Center", VerticalLayoutGroup::Align::Center},
                {"End", VerticalLayoutGroup::Align::End}});
    t.field("controlWidth", &VerticalLayoutGroup::controlWidth);
    t.field("useChildScale", &VerticalLayoutGroup::useChildScale);
    t.field("fitHeight", &VerticalLayoutGroup::fitHeight);
    t.action("ForceUpdate", &VerticalLayoutGroup::ForceUpdate);
});

void VerticalLayoutGroup::ForceUpdate() {
    RectTransform* self = getComponent<RectTransform>();
    if (!self) return;
    const float innerWidth = self->size().x - padding.x - padding.y;
    float y = padding.z;  // distance below the top edge
    bool first = true;
    for (Transform* t : transform().children()) {
        SceneObject& child = t->object();
        if (!child.activeSelf()) continue;
        RectTransform* r = child.getComponent<RectTransform>();
        if (!r) continue;
        if (!first) y += spacing;
        first = false;
        const glm::vec3& s = child.transform().localScale();
        const float sy = useChildScale ? std::abs(s.y) : 1.0f;
        const float sx = useChildScale ? std::abs(s.x) : 1.0f;
        // Taken before the anchors change, since a vertically stretched child's height depends on
        // them; it is written back below as a plain sizeDelta.
        const float h = r->size().y;
        if (controlWidth) {
            r->anchorMin = {0.0f, 1.0f};
            r->anchorMax = {1.0f, 1.0f};
            // The anchors span the group's full width, so sizeDelta is the difference. In a group
            // 400 wide with side paddings 10 and 30, a child at scale 0.5 needs 360 / 0.5 = 720, a
            // delta of 320. At scale 0 no width would fill the space, so the old one stays.
            if (sx > 0.0f) r->sizeDelta.x = innerWidth / sx - self->size().x;
            // The anchored position counts from the pivot's share of the full width: here, with
            // pivot 0.5, 10 + 180 - 200 = -10.
            r->anchoredPosition.x = padding.x + innerWidth * r->pivot.x - self->size().x * r->pivot.x;
        } else {
            const float w = r->size().x * sx;
            const float left = childAlignment == Align::Start ? padding.x
                               : childAlignment == Align::End ? padding.x + innerWidth - w
                                                                : padding.x + (innerWidth - w) * 0.5f;
            r->anchorMin = r->anchorMax = {0.0f, 1.0f};
            r->anchoredPosition.x = left + w * r->pivot.x;
        }
        r->sizeDelta.y = h;
        r->anchorMin.y = r->anchorMax.y = 1.0f;
        // Places the pivot, not the top edge: at y = 100 a child 50 high, unscaled with pivot 0.5,
        // gets -125.
        r->anchoredPosition.y = -(y + h * sy * (1.0f - r->pivot.y));
        y += h * sy;
    }
    y += padding.w;
    // The height includes the top padding, which y started from, and the bottom one; without
    // children it is just those two.
    if (fitHeight) self->setSize({self->size().x, y});
}

} // namespace engine
