/*
 * Finds the views ready to draw and works out where each lands on the target. A placement goes
 * through the element's RectTransform to its canvas, which does the conversion to pixels; this
 * code adds the checks for folded parents and for rectangles too small to show.
 */
#include "engine/canvas/CanvasView.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasView, [](FieldTable<CanvasView>& t) {
    t.ref("camera", &CanvasView::camera);
    t.ref("stage", &CanvasView::stage);
});

std::vector<CanvasView*> CanvasView::shown(const World& world) {
    return world.findComponents<CanvasView>(
        [](const CanvasView& v) { return v.isActiveAndEnabled() && v.camera && v.stage; });
}

bool CanvasView::placement(glm::vec2 target, const Camera* worldCamera, glm::vec2& min, glm::vec2& max) const {
    const RectTransform* rect = getComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) return false;
    // Folded away, as the canvas paints it: nothing below a scale of 0 shows.
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        const glm::vec3& s = o->transform().localScale();
        if (s.x == 0.0f || s.y == 0.0f) return false;
        // The canvas object's own scale is tested before the walk stops; scales above it don't
        // matter here.
        if (o == &canvas->object()) break;
    }
    if (!canvas->placement(*rect, target, worldCamera, min, max)) return false;
    // Under one pixel on either axis counts as not shown, though min and max have been written by
    // then.
    return max.x - min.x >= 1.0f && max.y - min.y >= 1.0f;
}

} // namespace engine
