#pragma once
// A flat strip through ground points, lying face-up: the claim trail and the speed trails.
// Joints are mitred (the mitre at most twice the half width), so a bent line keeps its
// width; repeated points are skipped.
#include <span>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"

namespace engine {

class Ribbon {
public:
    // Refills `mesh` (one sub-mesh) with the strip through `points`, `lift` above them.
    // `widths` holds one width per point, or is empty to use `width` everywhere. Fewer than
    // two distinct points give an empty mesh. Triangles face +Y.
    static void build(Mesh& mesh, std::span<const glm::vec3> points, float width, std::span<const float> widths = {},
                      float lift = 0.0f);
};

} // namespace engine
