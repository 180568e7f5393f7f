/*
 * Turns a ground outline into a slab for display and a thin surface for collision. The outline is
 * flattened to x and z and triangulated, and the resulting index list drives both extrude and
 * fill, which place their own vertices and store them relative to the builder's position. Both
 * rely on the triangulator keeping the outline points first and in order, with crossing points
 * after them. The slab goes to the filter, while the surface goes to the collider and is
 * remembered in _mesh.
 */
#include "game/geometry/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/mesh/Triangulator.h"

namespace game {

ENGINE_REGISTER_COMPONENT(MeshBuilder, [](engine::FieldTable<MeshBuilder>& t) {
    t.ref("meshFilter", &MeshBuilder::meshFilter);
    t.ref("meshCollider", &MeshBuilder::meshCollider);
    t.field("meshName", &MeshBuilder::meshName);
    t.field("depth", &MeshBuilder::depth).range(0, 10);
    t.field("expandFactor", &MeshBuilder::expandFactor).range(0, 1);
    t.field("autoBuild", &MeshBuilder::autoBuild);
});

namespace {

std::vector<glm::vec2> groundOutline(std::span<const glm::vec3> pts) {
    std::vector<glm::vec2> out;
    out.reserve(pts.size());
    for (const auto& p : pts) out.emplace_back(p.x, p.z);
    return out;
}

// Twice the signed area on the ground, positive when counter-clockwise with X right, Z up.
double groundArea(std::span<const glm::vec3> pts) {
    double sum = 0.0;
    for (size_t j = 0; j < pts.size(); ++j) {
        const glm::vec3& a = pts[j];
        const glm::vec3& b = pts[(j + 1) % pts.size()];
        // Shoelace term. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2; walked the other
        // way it gives -2.
        sum += double(a.x) * b.z - double(b.x) * a.z;
    }
    return sum;
}

// Height of the outline edge nearest to q on the ground, for a point the triangulator added
// where two edges cross (it lies on both).
float outlineHeightAt(std::span<const glm::vec3> pts, const glm::vec2& q) {
    float best = std::numeric_limits<float>::max();
    float height = pts.empty() ? 0.0f : pts.front().y;
    for (size_t j = 0; j < pts.size(); ++j) {
        const glm::vec3& a = pts[j];
        const glm::vec3& b = pts[(j + 1) % pts.size()];
        const glm::vec2 a2(a.x, a.z), ab(b.x - a.x, b.z - a.z);
        const float len2 = glm::dot(ab, ab);
        // The clamp keeps the nearest point on the edge, and an edge of zero length counts as its
        // start. For an edge from x = 0 at height 1 to x = 4 at height 3, a point at x = 1 gives t
        // = 0.25 and height 1.5.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(q - a2, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 off = a2 + ab * t - q;
        const float dist2 = glm::dot(off, off);
        if (dist2 < best) {
            best = dist2;
            height = a.y + (b.y - a.y) * t;
        }
    }
    return height;
}

} // namespace

float MeshBuilder::depthOffset() const { return transform().position().y; }

void MeshBuilder::onCreate() {
    // _mesh must take the filter's mesh before BuildSurface replaces it with the slab. Disabling
    // the builder stops later trigger surfaces, but not the automatic slab build below.
    if (meshFilter && meshCollider)
        _mesh = meshFilter->mesh;
    else
        setEnabled(false);
    if (autoBuild) BuildSurface();
}

void MeshBuilder::BuildSurface() {
    if (!meshFilter || !meshFilter->mesh) return;
    // The outline mesh is in the builder's frame; ExtrudeSurface takes world points. Copy
    // first: the filter's mesh is replaced by the result.
    const glm::vec3 c = transform().position();
    std::vector<glm::vec3> pts(meshFilter->mesh->vertices);
    // extrude subtracts the same position again, so only the outline's x and z matter; its heights
    // give way to the builder's.
    for (auto& p : pts) p += c;
    ExtrudeSurface(pts);
}

engine::MeshPtr MeshBuilder::ExtrudeSurface(std::span<const glm::vec3> pts) {
    return extrude(pts, engine::Triangulator::triangulate(groundOutline(pts)));
}

void MeshBuilder::FillSurface(std::span<const glm::vec3> points) {
    if (!enabled()) return;
    fill(points, engine::Triangulator::triangulate(groundOutline(points)));
}

void MeshBuilder::BuildSurfaces(std::span<const glm::vec3> points) {
    // Both meshes cover the same outline: one triangulation serves both.
    const auto tri = engine::Triangulator::triangulate(groundOutline(points));
    extrude(points, tri);
    // fill does not check the enabled state itself, so each caller has to.
    if (enabled()) fill(points, tri);
}

engine::MeshPtr MeshBuilder::extrude(std::span<const glm::vec3> pts, const engine::Triangulator::Result& tri) {
    const uint32_t n = static_cast<uint32_t>(pts.size());
    const glm::vec3 c = transform().position();
    const float h = c.y;
    // A world height, so raising the builder makes the walls taller. The clamps repeat the
    // registered ranges because code can set these public fields directly.
    const float bottom = -std::clamp(depth, 0.0f, 10.0f);
    const float g = -bottom * std::clamp(expandFactor, 0.0f, 1.0f);

    // Points the triangulator added where the outline crosses itself: m on the top face
    // after the four rings, then m on the bottom face.
    const uint32_t m = static_cast<uint32_t>(tri.vertices.size()) - n;
    const uint32_t topExtra = 4 * n, bottomExtra = 4 * n + m;

    // Moves a point away from the builder's position, not along the edge normals. With the builder
    // at the origin and g = 1, (3, 4) becomes (3.6, 4.8). A point at the centre has no direction
    // and stays there, which avoids a division by zero.
    auto pushed = [&](glm::vec2 p) {
        glm::vec2 d(p.x - c.x, p.y - c.z);
        const float len = glm::length(d);
        d = len > 0.00001f ? d / len : glm::vec2(0.0f);
        return glm::vec3(p.x + g * d.x, bottom, p.y + g * d.y);
    };

    std::vector<glm::vec3> world;
    world.reserve(4 * n + 2 * m);
    // Each outline is stored twice per height so that the flat faces and the walls share no
    // vertices and can have separate normals along the rim.
    for (int ring = 0; ring < 2; ++ring)
        for (const auto& p : pts) world.emplace_back(p.x, h, p.z);
    for (int ring = 0; ring < 2; ++ring)
        for (const auto& p : pts) world.push_back(pushed({p.x, p.z}));
    for (uint32_t i = n; i < n + m; ++i) world.emplace_back(tri.vertices[i].x, h, tri.vertices[i].y);
    for (uint32_t i = n; i < n + m; ++i) world.push_back(pushed(tri.vertices[i]));

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = meshName;
    mesh->uv.reserve(world.size());
    mesh->vertices.reserve(world.size());
    for (const auto& w : world) {
        mesh->uv.emplace_back(w.x, w.z);
        mesh->vertices.push_back(w - c);
    }

    // These map a triangulator index to its vertex on either face. With n = 4 and m = 1, index 2
    // becomes 2 on top and 14 below, while crossing point 4 becomes 16 and 17.
    auto top = [&](uint32_t i) { return i < n ? i : topExtra + (i - n); };
    auto under = [&](uint32_t i) { return i < n ? i + 3 * n : bottomExtra + (i - n); };

    std::vector<uint32_t> sides;
    sides.reserve(6 * n);
    // The fixed side winding faces outward for a counter-clockwise outline only; a clockwise
    // one gets each side triangle reversed so the walls are never seen from inside.
    const bool counterClockwise = groundArea(pts) >= 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        // The wrap closes the wall: with n = 4, the last edge j = 3 joins back to k = 0 and gives
        // triangles 4, 11, 7 and 4, 8, 11.
        const uint32_t k = (j + 1) % n;
        if (counterClockwise)
            sides.insert(sides.end(), {n + k, 2 * n + j, n + j, n + k, 2 * n + k, 2 * n + j});
        else
            sides.insert(sides.end(), {n + j, 2 * n + j, n + k, 2 * n + j, 2 * n + k, n + k});
    }

    std::vector<uint32_t> all;
    all.reserve(2 * tri.indices.size() + sides.size());
    for (uint32_t i : tri.indices) all.push_back(top(i));
    // The bottom reuses the top's triangles in reverse order, so that it faces the opposite way.
    for (size_t t = 0; t + 2 < tri.indices.size(); t += 3)
        all.insert(all.end(), {under(tri.indices[t + 2]), under(tri.indices[t + 1]), under(tri.indices[t])});
    // The walls belong to both sub-meshes, so they must be copied here before sides is moved from.
    all.insert(all.end(), sides.begin(), sides.end());
    mesh->subMeshes = {std::move(all), std::move(sides)};

    mesh->recalculateNormals();
    mesh->recalculateBounds();
    if (meshFilter) meshFilter->setMesh(mesh);
    return mesh;
}

void MeshBuilder::fill(std::span<const glm::vec3> points, const engine::Triangulator::Result& tri) {
    const glm::vec3 c = transform().position();
    const uint32_t n = static_cast<uint32_t>(points.size());

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = meshName;
    mesh->vertices.reserve(tri.vertices.size());
    // Unlike the slab, this surface keeps each point's own height. Vertices follow the
    // triangulator's order, so its indices are used unchanged below.
    for (const auto& p : points) mesh->vertices.push_back(p - c + glm::vec3(0.0f, 0.01f, 0.0f));
    // Crossing points take the height of the edge they lie on, so the surface stays closed.
    for (uint32_t i = n; i < tri.vertices.size(); ++i) {
        const glm::vec2& q = tri.vertices[i];
        const glm::vec3 w(q.x, outlineHeightAt(points, q), q.y);
        mesh->vertices.push_back(w - c + glm::vec3(0.0f, 0.01f, 0.0f));
    }
    mesh->subMeshes = {tri.indices};
    mesh->recalculateBounds();
    mesh->recalculateNormals();
    mesh->recalculateTangents();
    _mesh = mesh;
    if (meshCollider) meshCollider->setMesh(mesh);
}

void MeshBuilder::Clear() {
    // _mesh is left alone, so mesh() still returns the last surface after the holders are emptied.
    if (meshFilter) meshFilter->clearMesh();
    if (meshCollider) meshCollider->clearMesh();
}

engine::MeshPtr MeshBuilder::MeshFromPoints(std::span<const glm::vec3> points,
                                            const engine::Transform& frame, float) {
    auto mesh = std::make_shared<engine::Mesh>();
    if (points.empty()) return mesh;
    const glm::mat4 toLocal = frame.worldToLocalMatrix();
    mesh->vertices.reserve(points.size());
    // The w of 1 makes the frame's translation count, along with its rotation and scale.
    for (const auto& p : points) mesh->vertices.emplace_back(toLocal * glm::vec4(p, 1.0f));
    mesh->recalculateBounds();
    mesh->recalculateNormals();
    return mesh;
}

} // namespace game
