#pragma once
// Low-poly solids appended to one sub-mesh of a mesh, placed by a matrix. Faces wind
// outward (cross(b - a, c - a) points out of the solid); vertices are shared, since the lit
// shader shades each triangle flat from its own plane.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"

namespace engine {

class PrimitiveMesh {
public:
    // A box of `size` centred on the origin.
    static void box(Mesh& mesh, int subMesh, const glm::mat4& place, const glm::vec3& size);
    // A prism or frustum along Y from -height/2 to height/2 with `sides` sides (at least 3);
    // a top radius of 0 makes a cone (apex shared).
    static void cylinder(Mesh& mesh, int subMesh, const glm::mat4& place, float radius, float topRadius, float height,
                         int sides);
    // A faceted sphere of `rings` bands (at least 2) and `sides` segments (at least 3).
    static void sphere(Mesh& mesh, int subMesh, const glm::mat4& place, float radius, int sides, int rings);
    // An octahedron of half-size `radius` (particles, gems).
    static void diamond(Mesh& mesh, int subMesh, const glm::mat4& place, float radius);

private:
    static uint32_t vertex(Mesh& mesh, const glm::mat4& place, const glm::vec3& p);
    static void triangle(Mesh& mesh, int subMesh, uint32_t a, uint32_t b, uint32_t c);
};

} // namespace engine
