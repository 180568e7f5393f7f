#include "engine/render/VisibilitySystem.h"

#include <vector>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void VisibilitySystem::mark(World& world) {
    if (!scanned_) {
        scanned_ = true;
        // Every renderer of the world is asked, active or not: one watched while its object
        // is inactive is marked once the object is back.
        world.findComponents<MeshRenderer>([this](MeshRenderer& r) {
            if (r.watched()) watch(r);
            return false;
        });
    }
    std::erase_if(watched_, [](const Ref<MeshRenderer>& r) { return !r || !r->watched(); });
    const Camera* camera = Camera::main(world);
    const Frustum frustum = camera ? Frustum(camera->projectionMatrix(aspect) * camera->viewMatrix()) : Frustum();
    for (const Ref<MeshRenderer>& ref : watched_) {
        MeshRenderer* renderer = ref.get();
        if (renderer->destroyed() || !renderer->object().activeInHierarchy()) continue;
        renderer->isVisible = false;
        if (!camera || !renderer->enabled()) continue;
        const MeshHolder* holder = renderer->holder();
        if (!holder || !holder->mesh || holder->mesh->subMeshes.empty()) continue;
        const Mesh& mesh = *holder->mesh;
        // A rig takes its pose only for a picture; the rules that read this see it posed.
        if (Animator* rig = renderer->object().getComponentInParent<Animator>()) rig->pose();
        const glm::mat4 model = renderer->transform().localToWorldMatrix();
        // Bounds never computed read as a point at the origin: such meshes count as seen,
        // as the renderer draws them.
        renderer->isVisible = (mesh.bounds.min == mesh.bounds.max && !mesh.vertices.empty()) ||
                              frustum.intersects(Frustum::transformBounds(mesh.bounds, model));
    }
}

void VisibilitySystem::watch(MeshRenderer& renderer) {
    for (const Ref<MeshRenderer>& r : watched_)
        if (r.get() == &renderer) return;
    watched_.emplace_back(&renderer);
}

} // namespace engine
