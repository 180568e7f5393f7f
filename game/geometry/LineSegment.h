#pragma once
// A segment between two world positions; the crossing tests read only x and z.
#include <glm/vec3.hpp>

namespace game {

struct LineSegment {
    glm::vec3 p0{0.0f};
    glm::vec3 p1{0.0f};
};

} // namespace game
