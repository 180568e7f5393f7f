#pragma once
// The six planes of a view volume, for culling boxes.
#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/mesh/Mesh.h"

namespace engine {

class Frustum {
public:
    Frustum() = default;
    // From an OpenGL-style view-projection matrix (clip depth -1..1).
    explicit Frustum(const glm::mat4& viewProjection);

    // False only when the box lies wholly outside one plane (so it may say true for a box
    // near a corner that is in fact outside: cheap, never wrongly culls).
    bool intersects(const Bounds& worldBox) const;

    // The axis-aligned box around `local` moved by `model`.
    static Bounds transformBounds(const Bounds& local, const glm::mat4& model);

private:
    std::array<glm::vec4, 6> planes_{};  // xyz inward normal, w offset; inside when dot >= 0
};

} // namespace engine
