/*
 * Appends simple solids to a mesh, so several can be gathered in one mesh and split by colour into
 * sub-meshes. Each shape places its corners through the given matrix, keeps the returned indices
 * and joins them into triangles wound to face outward. Corners are shared between neighbouring
 * faces, and no normals are made. Bounds and change marks are left to the caller, to be brought up
 * to date after the last shape.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace engine {

// The index counts from the start of the whole mesh, which is what lets shapes be appended after
// one another.
uint32_t PrimitiveMesh::vertex(Mesh& mesh, const glm::mat4& place, const glm::vec3& p) {
    mesh.vertices.push_back(glm::vec3(place * glm::vec4(p, 1.0f)));
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void PrimitiveMesh::triangle(Mesh& mesh, int subMesh, uint32_t a, uint32_t b, uint32_t c) {
    // Sub-meshes skipped on the way are created empty: asking for 2 in a mesh that has one also
    // makes 1.
    if (mesh.subMeshes.size() <= size_t(subMesh)) mesh.subMeshes.resize(size_t(subMesh) + 1);
    mesh.subMeshes[size_t(subMesh)].insert(mesh.subMeshes[size_t(subMesh)].end(), {a, b, c});
}

// Centred on the origin of `place`. A matrix that mirrors would turn the faces inside out.
void PrimitiveMesh::box(Mesh& mesh, int subMesh, const glm::mat4& place, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    // The bits of a corner's number choose its signs, x first: corner 5 (1 + 4) lies at +x, -y,
    // +z. The face table below depends on this numbering.
    uint32_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = vertex(mesh, place, {i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Each face as a quad (a, b, c, d) counter-clockwise seen from outside.
    const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& f : faces) {
        triangle(mesh, subMesh, v[f[0]], v[f[1]], v[f[2]]);
        triangle(mesh, subMesh, v[f[0]], v[f[2]], v[f[3]]);
    }
}

void PrimitiveMesh::cylinder(Mesh& mesh, int subMesh, const glm::mat4& place, float radius, float topRadius,
                             float height, int sides) {
    // Fewer than three sides would enclose nothing.
    sides = std::max(sides, 3);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // With no top radius the shape is a cone: the upper ring is left out and the top centre serves
    // as its tip. Six sides make 12 triangles as a cone and 24 as a cylinder.
    const bool apex = topRadius <= 0.0f;
    std::vector<uint32_t> bottom, top;
    for (int i = 0; i < sides; ++i) {
        // Half a step of offset puts a flat face towards +Z, the model's front.
        const float a = (float(i) + 0.5f) / float(sides) * glm::two_pi<float>();
        const glm::vec3 d{std::sin(a), 0.0f, std::cos(a)};
        bottom.push_back(vertex(mesh, place, d * radius + glm::vec3(0, y0, 0)));
        if (!apex) top.push_back(vertex(mesh, place, d * topRadius + glm::vec3(0, y1, 0)));
    }
    const uint32_t bottomCentre = vertex(mesh, place, {0, y0, 0});
    const uint32_t topCentre = vertex(mesh, place, {0, y1, 0});
    for (int i = 0; i < sides; ++i) {
        // The last side wraps round to the first corner, so the seam shares its vertices.
        const int j = (i + 1) % sides;
        // Angles grow from +Z towards +X: clockwise seen from above.
        triangle(mesh, subMesh, bottomCentre, bottom[size_t(j)], bottom[size_t(i)]);
        if (apex) {
            triangle(mesh, subMesh, bottom[size_t(i)], bottom[size_t(j)], topCentre);
        } else {
            triangle(mesh, subMesh, topCentre, top[size_t(i)], top[size_t(j)]);
            triangle(mesh, subMesh, bottom[size_t(i)], top[size_t(j)], top[size_t(i)]);
            triangle(mesh, subMesh, bottom[size_t(i)], bottom[size_t(j)], top[size_t(j)]);
        }
    }
}

void PrimitiveMesh::sphere(Mesh& mesh, int subMesh, const glm::mat4& place, float radius, int sides, int rings) {
    sides = std::max(sides, 3);
    // Two rings give one band of corners, the least that the front() and back() calls below can
    // work with.
    rings = std::max(rings, 2);
    const uint32_t south = vertex(mesh, place, {0, -radius, 0});
    const uint32_t north = vertex(mesh, place, {0, radius, 0});
    std::vector<std::vector<uint32_t>> band(size_t(rings - 1));
    for (int r = 1; r < rings; ++r) {
        // The angle runs from the south pole upward. With four rings the first band sits at 45
        // degrees, so both its depth below the centre and its own radius are about 0.71 of the
        // sphere's radius.
        const float phi = float(r) / float(rings) * glm::pi<float>();
        const float y = -std::cos(phi) * radius, ring = std::sin(phi) * radius;
        for (int i = 0; i < sides; ++i) {
            // Odd bands are turned by half a step, so corners sit between those of the next band.
            const float a = (float(i) + 0.5f * float(r % 2)) / float(sides) * glm::two_pi<float>();
            band[size_t(r - 1)].push_back(vertex(mesh, place, {std::sin(a) * ring, y, std::cos(a) * ring}));
        }
    }
    for (int i = 0; i < sides; ++i) {
        const size_t a = size_t(i), b = size_t((i + 1) % sides);
        // The poles close with one fan each, and the loop below fills two triangles a side between
        // neighbouring bands. Eight sides and four rings come to 48 triangles.
        triangle(mesh, subMesh, south, band.front()[b], band.front()[a]);
        triangle(mesh, subMesh, north, band.back()[a], band.back()[b]);
        for (size_t r = 0; r + 1 < band.size(); ++r) {
            triangle(mesh, subMesh, band[r][a], band[r + 1][b], band[r + 1][a]);
            triangle(mesh, subMesh, band[r][a], band[r][b], band[r + 1][b]);
        }
    }
}

// An octahedron with its six corners at distance `r` along the axes: four triangles meet at the
// top corner and four at the bottom.
void PrimitiveMesh::diamond(Mesh& mesh, int subMesh, const glm::mat4& place, float r) {
    const uint32_t px = vertex(mesh, place, {r, 0, 0}), nx = vertex(mesh, place, {-r, 0, 0});
    const uint32_t py = vertex(mesh, place, {0, r, 0}), ny = vertex(mesh, place, {0, -r, 0});
    const uint32_t pz = vertex(mesh, place, {0, 0, r}), nz = vertex(mesh, place, {0, 0, -r});
    triangle(mesh, subMesh, py, pz, px);
    triangle(mesh, subMesh, py, px, nz);
    triangle(mesh, subMesh, py, nz, nx);
    triangle(mesh, subMesh, py, nx, pz);
    triangle(mesh, subMesh, ny, px, pz);
    triangle(mesh, subMesh, ny, nz, px);
    triangle(mesh, subMesh, ny, nx, nz);
    triangle(mesh, subMesh, ny, pz, nx);
}

} // namespace engine
