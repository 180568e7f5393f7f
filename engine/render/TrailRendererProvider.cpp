/*
 * Passes trail ribbons on as draw items, dropping those outside the view.
 */
#include "engine/render/TrailRendererProvider.h"

#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"

namespace engine {

void TrailRendererProvider::collect(World& world, const RenderView& view, std::vector<DrawItem>& out) {
    for (TrailRenderer* trail : world.findComponents<TrailRenderer>()) {
        if (!trail->enabled() || trail->points().size() < 2) continue;
        const MeshPtr& mesh = trail->ribbon();
        // Two or more points can still give no triangles, when they coincide on the ground and the
        // ribbon builder skips them.
        if (mesh->subMeshes.empty() || mesh->subMeshes.front().size() < 3) continue;
        DrawItem item;
        item.mesh = mesh;
        item.material = trail->material;
        // Ribbon vertices are already in world space, so the bounds need no transform.
        item.worldBounds = mesh->bounds;
        item.castShadows = false;
        item.visible = view.frustum.intersects(item.worldBounds);
        if (item.visible) out.push_back(std::move(item));
    }
}

} // namespace engine
