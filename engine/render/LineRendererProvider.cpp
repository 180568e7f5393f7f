/*
 * Turns each drawable line into one draw item, bringing its ribbon up to date on the way.
 */
#include "engine/render/LineRendererProvider.h"

#include "engine/render/LineRenderer.h"
#include "engine/runtime/World.h"

namespace engine {

void LineRendererProvider::collect(World& world, const RenderView& view, std::vector<DrawItem>& out) {
    for (LineRenderer* line : world.findComponents<LineRenderer>()) {
        if (!line->enabled() || line->positions.size() < 2) continue;
        const MeshPtr& mesh = line->ribbon();
        if (mesh->subMeshes.empty() || mesh->subMeshes.front().size() < 3) continue;
        DrawItem item;
        item.mesh = mesh;
        item.material = line->material;
        // The ribbon is built in world space, so the item's model stays the identity and the mesh
        // bounds need no transforming.
        item.worldBounds = mesh->bounds;
        item.castShadows = line->castShadows;
        item.visible = view.frustum.intersects(item.worldBounds);
        if (item.visible || item.castShadows) out.push_back(std::move(item));
    }
}

} // namespace engine
