/*
 * Asks each enabled system that has living particles for its mesh, wraps it in a draw item and
 * passes on those whose bounds meet the view's frustum.
 */
#include "engine/render/ParticleSystemProvider.h"

#include "engine/render/ParticleSystem.h"
#include "engine/runtime/World.h"

namespace engine {

void ParticleSystemProvider::collect(World& world, const RenderView& view, std::vector<DrawItem>& out) {
    for (ParticleSystem* system : world.findComponents<ParticleSystem>()) {
        if (!system->enabled() || system->particles().empty()) continue;
        const MeshPtr& mesh = system->mesh();
        DrawItem item;
        item.mesh = mesh;
        item.material = system->material;
        // The vertices are in world space, so the mesh's own bounds serve without a transform.
        item.worldBounds = mesh->bounds;
        item.castShadows = false;
        item.visible = view.frustum.intersects(item.worldBounds);
        if (item.visible) out.push_back(std::move(item));
    }
}

} // namespace engine
