#pragma once
// A filled shape in its rectangle: a plain or rounded rectangle or an ellipse in one colour,
// optionally filled only in part (a bar's fill amount, from one side).
#include "engine/canvas/CanvasGraphic.h"

namespace engine {

class CanvasImage : public CanvasGraphic {
    ENGINE_COMPONENT(CanvasImage)
public:
    enum class Shape { Rect, Circle };
    enum class FillMethod { None, Horizontal, Vertical };
    enum class FillOrigin { Start, End };  // left or bottom; right or top

    Shape shape = Shape::Rect;
    float cornerRadius = 0.0f;  // own units, rectangles only
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1.0f;    // 0..1 of the rectangle shown when filling

    void paint(const Placement& where, CanvasDrawList& out) const override;
};

} // namespace engine
