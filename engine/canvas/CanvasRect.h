#pragma once
// An axis-aligned rectangle in canvas space: `min` is its bottom left corner, y up.
#include <glm/vec2.hpp>

namespace engine {

struct CanvasRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};  // never negative once built by fromCenter / fromCorners

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    // Edges count as inside, so a tap on a button's border still hits it.
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
    bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }

    static CanvasRect fromCenter(glm::vec2 center, glm::vec2 size);
    static CanvasRect fromCorners(glm::vec2 a, glm::vec2 b);
};

} // namespace engine
