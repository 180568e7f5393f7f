/*
 * Builds the strip in two passes: the first picks the points that lie far enough apart on the
 * ground, the second places a left and a right vertex at each of them, and two triangles then join
 * each neighbouring pair. Directions ignore height, while the vertices keep the height of their
 * points.
 */
#include "engine/render/Ribbon.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

namespace engine {

namespace {
glm::vec3 flatDirection(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 d = to - from;
    d.y = 0.0f;
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0.0f);
}
}  // namespace

void Ribbon::build(Mesh& mesh, std::span<const glm::vec3> points, float width, std::span<const float> widths,
                   float lift) {
    mesh.clear();
    mesh.subMeshes.resize(1);
    // Points closer than this on the ground add nothing but a kink.
    std::vector<size_t> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!kept.empty()) {
            glm::vec3 d = points[i] - points[kept.back()];
            d.y = 0.0f;
            // The limit is a squared length, so points under 0.0001 units apart are dropped. This
            // also keeps the directions below from being zero between kept points.
            if (glm::dot(d, d) < 1e-8f) continue;
        }
        kept.push_back(i);
    }
    if (kept.size() < 2) return;

    const size_t n = kept.size();
    mesh.vertices.reserve(n * 2);
    for (size_t k = 0; k < n; ++k) {
        const glm::vec3& p = points[kept[k]];
        const glm::vec3 in = k > 0 ? flatDirection(points[kept[k - 1]], p) : glm::vec3(0.0f);
        const glm::vec3 out = k + 1 < n ? flatDirection(p, points[kept[k + 1]]) : glm::vec3(0.0f);
        glm::vec3 along = in + out;
        // Opposite unit directions cancel out, and normalizing their sum would divide by zero.
        if (glm::dot(along, along) < 1e-8f) along = k > 0 ? in : out;  // a full turn back
        along = glm::normalize(along);
        const glm::vec3 side{-along.z, 0.0f, along.x};
        // The mitre: the side of the joint reaches as far as each segment's own edge.
        const glm::vec3 segment = k > 0 ? in : out;
        const glm::vec3 segmentSide{-segment.z, 0.0f, segment.x};
        // At a right-angle turn the cosine is about 0.707, so a half width of 0.5 grows to about
        // 0.707. The floor of 0.5 stops sharp turns from growing spikes.
        const float cosine = std::max(glm::dot(side, segmentSide), 0.5f);
        // Widths are looked up by the original point index, not by k, so skipped points do not
        // shift them; a list that is too short repeats its last width.
        const float half = 0.5f * (widths.empty() ? width : widths[std::min(kept[k], widths.size() - 1)]) / cosine;
        const glm::vec3 centre = p + glm::vec3(0.0f, lift, 0.0f);
        mesh.vertices.push_back(centre + side * half);  // left, 2k
        mesh.vertices.push_back(centre - side * half);  // right, 2k + 1
    }
    auto& tris = mesh.subMeshes.front();
    tris.reserve((n - 1) * 6);
    for (uint32_t k = 0; k + 1 < n; ++k) {
        const uint32_t l = 2 * k, r = l + 1, nl = l + 2, nr = l + 3;
        tris.insert(tris.end(), {l, nl, r, r, nl, nr});
    }
    mesh.recalculateBounds();
    mesh.markChanged();
}

} // namespace engine
