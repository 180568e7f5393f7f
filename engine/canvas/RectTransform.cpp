/*
 * Resolves anchored rectangles by walking up the parents. Sizes come from rect(), which needs the
 * parent's size; positions come from toCanvas(), which goes through the parent one level at a
 * time, applying each local scale about the pivot. The canvas object ends both walks and supplies
 * the root size.
 */
#include "engine/canvas/RectTransform.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform, [](FieldTable<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin).range(0, 1);
    t.field("anchorMax", &RectTransform::anchorMax).range(0, 1);
    t.field("pivot", &RectTransform::pivot).range(0, 1);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
});

namespace {
glm::vec2 scaleOf(const SceneObject& o) {
    const glm::vec3& s = o.transform().localScale();
    return {s.x, s.y};
}
} // namespace

Canvas* RectTransform::canvas() const {
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

// An object with a Canvas is a root even if its parent has a rectangle. A parent without a
// RectTransform also gives null.
RectTransform* RectTransform::parentRect() const {
    if (object().getComponent<Canvas>()) return nullptr;
    SceneObject* p = object().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

CanvasRect RectTransform::rect() const {
    glm::vec2 parentSize{0.0f};
    // The canvas root ignores its own anchors and sizeDelta and takes the canvas size.
    if (const RectTransform* p = parentRect()) parentSize = p->size();
    else if (const Canvas* c = object().getComponent<Canvas>()) return {-c->size() * pivot, c->size()};
    // With a parent 400 wide, anchors 0.25 and 0.75 and a sizeDelta of 20, the width is 220; a
    // pivot of 0.5 puts the left edge at -110.
    const glm::vec2 s = parentSize * (anchorMax - anchorMin) + sizeDelta;
    return {-s * pivot, s};
}

glm::vec2 RectTransform::pivotInParent() const {
    const RectTransform* p = parentRect();
    if (!p) return {0.0f, 0.0f};
    const CanvasRect pr = p->rect();
    const glm::vec2 lo = pr.min + pr.size * anchorMin;
    const glm::vec2 hi = pr.min + pr.size * anchorMax;
    // The pivot also picks the point between the anchors that anchoredPosition is measured from.
    return lo + (hi - lo) * pivot + anchoredPosition;
}

glm::vec2 RectTransform::canvasScale() const {
    glm::vec2 s = scaleOf(object());
    if (const RectTransform* p = parentRect()) s *= p->canvasScale();
    else if (object().getComponent<Canvas>()) s = {1.0f, 1.0f};  // the canvas is the unit
    return s;
}

glm::vec2 RectTransform::toCanvas(glm::vec2 local) const {
    const RectTransform* p = parentRect();
    if (!p) {
        // The canvas root: its own space has its pivot at pivot * size from the bottom left.
        const Canvas* c = object().getComponent<Canvas>();
        return local + (c ? c->size() * pivot : glm::vec2(0.0f));
    }
    // Scale applies to the local point only, not to the pivot's place, so the pivot stays put when
    // the object scales.
    return p->toCanvas(pivotInParent() + local * scaleOf(object()));
}

glm::vec2 RectTransform::fromCanvas(glm::vec2 canvasPoint) const {
    const glm::vec2 origin = toCanvas({0.0f, 0.0f});
    const glm::vec2 s = canvasScale();
    // An axis folded to scale 0 has no inverse, so it answers 0 instead of dividing by zero.
    return {s.x != 0.0f ? (canvasPoint.x - origin.x) / s.x : 0.0f, s.y != 0.0f ? (canvasPoint.y - origin.y) / s.y : 0.0f};
}

CanvasRect RectTransform::canvasRect() const {
    const CanvasRect r = rect();
    // A negative scale swaps the corners; fromCorners puts them back in order.
    return CanvasRect::fromCorners(toCanvas(r.min), toCanvas(r.max()));
}

void RectTransform::setSize(glm::vec2 size) {
    glm::vec2 parentSize{0.0f};
    if (const RectTransform* p = parentRect()) parentSize = p->size();
    // The inverse of rect(): for a width of 220 under a parent of 400 with anchors 0.25 and 0.75,
    // sizeDelta becomes 220 - 200 = 20.
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
}

} // namespace engine
