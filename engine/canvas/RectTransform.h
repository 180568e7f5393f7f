#pragma once
// A rectangle of a canvas, placed in its parent's rectangle the usual way: anchors (0..1 of
// the parent, per axis) give a point or a stretch, the pivot (0..1 of the own size) is the
// point that sits at the anchored position, and the size delta adds to the anchors' span.
// The object's local scale (x, y) scales the rectangle and everything below it about the
// pivot; sibling order is the transform's child order (later siblings draw on top).
//
// Positions are reference units of the canvas (1080 x 1920 portrait unless the canvas says
// otherwise), y up. Nothing is cached: every query walks up to the canvas, so a rectangle is
// never stale after a field changes (trees are shallow).
#include <glm/vec2.hpp>

#include "engine/canvas/CanvasRect.h"
#include "engine/runtime/Component.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // The canvas this rectangle belongs to: the nearest one above it (itself included).
    Canvas* canvas() const;
    // The parent's rectangle, or null at the canvas root.
    RectTransform* parentRect() const;

    // The rectangle in its own space, relative to its pivot (unscaled): Unity's `rect`.
    CanvasRect rect() const;
    // Own size (the anchors' span plus the size delta).
    glm::vec2 size() const { return rect().size; }
    // The rectangle in canvas space (origin bottom left of the canvas), with all scales
    // of itself and its parents applied.
    CanvasRect canvasRect() const;
    // A point of the own space (relative to the pivot) in canvas space, and back.
    glm::vec2 toCanvas(glm::vec2 local) const;
    glm::vec2 fromCanvas(glm::vec2 canvasPoint) const;
    // Scale of the own space in canvas units (products of local scales up to the canvas).
    glm::vec2 canvasScale() const;

    // Sets the width (or height) as the anchors' span allows: the size delta takes the rest.
    void setSize(glm::vec2 size);

private:
    // The own space's origin (the pivot point) in the parent's space, and the parent's rect.
    glm::vec2 pivotInParent() const;
};

} // namespace engine
