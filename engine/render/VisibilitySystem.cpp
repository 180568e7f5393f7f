#include "engine/render/VisibilitySystem.h"

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void VisibilitySystem::mark(World& world, float aspect) {
    const Camera* camera = Camera::main(world);
    const Frustum frustum = camera ? Frustum(camera->projectionMatrix(aspect) * camera->viewMatrix()) : Frustum();
    for (MeshRenderer* renderer : world.findComponents<MeshRenderer>([](const MeshRenderer& r) { return r.watched; })) {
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

} // namespace engine
