#pragma once
// Turns a ground outline into triangles with the GLU tessellator (no GL context needed).
// Outline points are (x, z); the non-zero winding rule decides what is inside, so either
// orientation works and self-crossing outlines fill their covered area.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Triangulator {
public:
    struct Result {
        // The outline's points, then any the tessellator added where edges cross.
        std::vector<glm::vec2> vertices;
        // Three a triangle. Every triangle (a, b, c) faces up: for points (x, 0, z),
        // cross(b - a, c - a).y > 0, OpenGL's counter-clockwise front face seen from +Y.
        std::vector<uint32_t> indices;
    };

    // Fewer than three points, a non-finite point or a tessellator error give no triangles.
    // Degenerate input (collinear runs, repeated points, zero area) never fails.
    static Result triangulate(std::span<const glm::vec2> outline);
};

} // namespace engine
