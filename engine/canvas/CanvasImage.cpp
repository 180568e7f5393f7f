/*
 * Registers the image's fields with their ranges and names, and paints it as one box: the fill
 * shrinks the box along one axis, then the result goes to the draw list as a circle or a rounded
 * rectangle.
 */
#include "engine/canvas/CanvasImage.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasDrawList.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasImage, [](FieldTable<CanvasImage>& t) {
    t.field("color", &CanvasImage::color).range(0, 1);
    t.field("shape", &CanvasImage::shape).names({{"Rect", CanvasImage::Shape::Rect}, {"Circle", CanvasImage::Shape::Circle}});
    t.field("cornerRadius", &CanvasImage::cornerRadius).atLeast(0);
    t.field("fillMethod", &CanvasImage::fillMethod)
        .names({{"None", CanvasImage::FillMethod::None},
                {"Horizontal", CanvasImage::FillMethod::Horizontal},
                {"Vertical", CanvasImage::FillMethod::Vertical}});
    t.field("fillOrigin", &CanvasImage::fillOrigin)
        .names({{"Start", CanvasImage::FillOrigin::Start}, {"End", CanvasImage::FillOrigin::End}});
    t.field("fillAmount", &CanvasImage::fillAmount).range(0, 1);
});

void CanvasImage::paint(const Placement& where, CanvasDrawList& out) const {
    glm::vec2 lo = where.min, hi = where.max;
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    if (fillMethod != FillMethod::None) {
        const float span = (hi[axis] - lo[axis]) * f;
        // For a box from 0 to 200 and f 0.25, Start leaves 0 to 50 and End 150 to 200; with y up,
        // a vertical Start is the bottom.
        if (fillOrigin == FillOrigin::Start) hi[axis] = lo[axis] + span;
        else lo[axis] = hi[axis] - span;
    }
    if (shape == Shape::Circle) out.circle(lo, hi, color);
    else {
        // The radius is capped at half the filled box's smaller side: 16 units at scale 2 ask for
        // 32 pixels, but a 200 x 50 box gets 25.
        const float r = std::min({cornerRadius * where.pixelScale, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
        out.rect(lo, hi, color, std::max(r, 0.0f));
    }
}

} // namespace engine
