/*
 * Appends shapes and text lines to one list, whose order is the drawing order, and drops on entry
 * what would not show.
 */
#include "engine/canvas/CanvasDrawList.h"

namespace engine {

void CanvasDrawList::rect(glm::vec2 min, glm::vec2 max, glm::vec4 color, float radius) {
    // A box without positive width and height is dropped, as is a fully transparent colour, so a
    // caller may pass an empty fill without checking first.
    if (color.a <= 0.0f || max.x <= min.x || max.y <= min.y) return;
    Item& i = items.emplace_back();
    i.kind = Kind::Rect;
    i.min = min;
    i.max = max;
    i.color = color;
    i.radius = radius;
}

void CanvasDrawList::circle(glm::vec2 min, glm::vec2 max, glm::vec4 color) {
    if (color.a <= 0.0f || max.x <= min.x || max.y <= min.y) return;
    Item& i = items.emplace_back();
    i.kind = Kind::Circle;
    i.min = min;
    i.max = max;
    i.color = color;
}

void CanvasDrawList::text(glm::vec2 topLeft, float fontSize, bool bold, glm::vec4 color, std::string line, bool outline) {
    if (color.a <= 0.0f || fontSize < 1.0f || line.empty()) return;
    Item& i = items.emplace_back();
    i.kind = Kind::Text;
    i.min = topLeft;
    // The line's width is not measured here, so both corners hold the top left point.
    i.max = topLeft;
    i.color = color;
    i.fontSize = fontSize;
    i.bold = bold;
    i.outline = outline;
    i.text = std::move(line);
}

std::vector<std::string> CanvasDrawList::texts() const {
    std::vector<std::string> out;
    for (const Item& i : items)
        if (i.kind == Kind::Text && !i.outline) out.push_back(i.text);
    return out;
}

} // namespace engine
