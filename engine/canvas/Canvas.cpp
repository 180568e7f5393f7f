/*
 * Works out how canvas units land on a target and walks the object tree to draw it. mapping()
 * reduces screen and world canvases alike to an origin and one scale; paint() and placement() both
 * go through it, so a reported rectangle matches the picture. The walk draws a parent before its
 * children, so children come later in the list.
 */
#include "engine/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasDrawList.h"
#include "engine/canvas/CanvasGraphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas, [](FieldTable<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution).range(1, 100000);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1);
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("worldSpace", &Canvas::worldSpace);
    t.field("expand", &Canvas::expand);
});

float Canvas::scaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
    const float logW = std::log2(std::max(screen.x, 1.0f) / std::max(reference.x, 1.0f));
    const float logH = std::log2(std::max(screen.y, 1.0f) / std::max(reference.y, 1.0f));
    // Blending logarithms treats doubling and halving alike: a 2160 x 1920 screen with a 1080 x
    // 1920 reference gives logs 1 and 0, so match 0.5 yields 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::expandFactorFor(glm::vec2 screen, glm::vec2 reference) {
    // The smaller ratio wins so that both directions fit: 2160 x 1920 over 1080 x 1920 gives
    // min(2, 1) = 1, and a canvas 2160 units wide.
    return std::min(std::max(screen.x, 1.0f) / std::max(reference.x, 1.0f), std::max(screen.y, 1.0f) / std::max(reference.y, 1.0f));
}

glm::vec2 Canvas::screenSize() {
    const InputState& input = InputState::global();
    return {float(input.screenWidth()), float(input.screenHeight())};
}

float Canvas::scaleFactor() const {
    if (worldSpace) return 1.0f;
    if (expand) return expandFactorFor(screenSize(), referenceResolution);
    return scaleFactorFor(screenSize(), referenceResolution, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
    if (worldSpace) {
        const RectTransform* r = getComponent<RectTransform>();
        return r ? r->sizeDelta : glm::vec2(1.0f);
    }
    return screenSize() / scaleFactor();
}

bool Canvas::mapping(glm::vec2 target, const Camera* camera, Mapping& map) const {
    if (!isActiveAndEnabled()) return false;
    if (!worldSpace) {
        // The layout is the input screen's; a target of another size gets it scaled to fit.
        const glm::vec2 screen = screenSize();
        // With a screen 1080 pixels wide at factor 1, a target 540 pixels wide gives scale 0.5.
        map.scale = scaleFactor() * target.x / std::max(screen.x, 1.0f);
        map.origin = {0.0f, 0.0f};
    } else {
        if (!camera) return false;
        const glm::vec3 at = transform().position();
        const glm::vec3 anchor = camera->worldToScreenPoint(at, int(target.x), int(target.y));
        if (anchor.z <= 0.0f) return false;
        // A point one world unit along the camera's right is projected beside the anchor; their
        // distance in pixels is the size of one unit at that depth.
        const glm::vec3 side = camera->worldToScreenPoint(at + camera->transform().right(), int(target.x), int(target.y));
        const glm::vec3 s = transform().lossyScale();
        map.scale = glm::length(glm::vec2(side) - glm::vec2(anchor)) * s.y;
        const RectTransform* r = getComponent<RectTransform>();
        const glm::vec2 pivot = r ? r->pivot : glm::vec2(0.5f);
        // The object's position is where the pivot sits, so step back to the lower left corner:
        // size 2 x 1, pivot 0.5 and scale 50 put the origin 50 pixels left of the anchor and 25
        // below it.
        map.origin = glm::vec2(anchor) - size() * pivot * map.scale;
    }
    return true;
}

void Canvas::paint(CanvasDrawList& out, glm::vec2 target, const Camera* camera) const {
    Mapping map{};
    if (mapping(target, camera, map)) paintTree(object(), map, out);
}

bool Canvas::placement(const RectTransform& rect, glm::vec2 target, const Camera* camera, glm::vec2& min,
                       glm::vec2& max) const {
    Mapping map{};
    if (!mapping(target, camera, map)) return false;
    const CanvasRect r = rect.canvasRect();
    min = map.origin + r.min * map.scale;
    max = map.origin + r.max() * map.scale;
    return true;
}

void Canvas::paintTree(const SceneObject& o, const Mapping& map, CanvasDrawList& out) const {
    if (!o.activeInHierarchy()) return;
    const glm::vec3& s = o.transform().localScale();
    if (s.x == 0.0f || s.y == 0.0f) return;  // folded away: nothing below shows
    // An object without a RectTransform draws nothing itself, but its children are still visited.
    if (const RectTransform* r = o.getComponent<RectTransform>()) {
        const CanvasRect cr = r->canvasRect();
        // The absolute value keeps the pixel scale from going negative under a mirrored scale.
        CanvasGraphic::Placement where{map.origin + cr.min * map.scale, map.origin + cr.max() * map.scale,
                                       std::abs(r->canvasScale().y) * map.scale};
        for (const auto& c : o.components())
            if (const auto* g = dynamic_cast<const CanvasGraphic*>(c.get()); g && g->enabled()) g->paint(where, out);
    }
    for (const Transform* child : o.transform().children()) {
        // A canvas inside a canvas paints itself.
        if (child->object().getComponent<Canvas>()) continue;
        paintTree(child->object(), map, out);
    }
}

} // namespace engine
