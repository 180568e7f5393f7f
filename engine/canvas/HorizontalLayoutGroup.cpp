/*
 * Lays out a row in two passes: the first collects the active child rectangles and their total
 * scaled width, the second places them from the left edge of the centred row. Without a
 * RectTransform on the group, nothing happens.
 */
#include "engine/canvas/HorizontalLayoutGroup.h"

#include <cmath>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(HorizontalLayoutGroup, [](FieldTable<HorizontalLayoutGroup>& t) {
    t.field("spacing", &HorizontalLayoutGroup::spacing);
    t.action("ForceUpdate", &HorizontalLayoutGroup::ForceUpdate);
});

void HorizontalLayoutGroup::ForceUpdate() {
    RectTransform* self = getComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> row;
    float width = 0.0f;
    for (Transform* t : transform().children()) {
        SceneObject& child = t->object();
        RectTransform* r = child.activeSelf() ? child.getComponent<RectTransform>() : nullptr;
        if (!r) continue;
        if (!row.empty()) width += spacing;
        width += r->size().x * std::abs(child.transform().localScale().x);
        row.push_back(r);
    }
    // In a group 500 wide, two children of 100 with spacing 20 take 220, so the row starts at 140
    // and centred pivots land at 190 and 310.
    float x = (self->size().x - width) * 0.5f;  // from the left edge
    for (RectTransform* r : row) {
        // Read before the anchors change, because the size depends on their span; with the anchors
        // together, sizeDelta alone is the size.
        const glm::vec2 size = r->size();
        const float w = size.x * std::abs(r->object().transform().localScale().x);
        r->anchorMin = r->anchorMax = {0.0f, 0.5f};
        r->sizeDelta = size;
        r->anchoredPosition = {x + w * r->pivot.x, 0.0f};
        x += w + spacing;
    }
}

} // namespace engine
