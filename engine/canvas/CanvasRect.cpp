/*
 * Builds rectangles whose size is never negative, whether given a mirrored size or two corners in
 * either order.
 */
#include "engine/canvas/CanvasRect.h"

#include <glm/common.hpp>

namespace engine {

CanvasRect CanvasRect::fromCenter(glm::vec2 center, glm::vec2 size) {
    const glm::vec2 s = glm::abs(size);
    return {center - s * 0.5f, s};
}

CanvasRect CanvasRect::fromCorners(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 lo = glm::min(a, b);
    return {lo, glm::max(a, b) - lo};
}

} // namespace engine
