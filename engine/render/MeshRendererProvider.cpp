/*
 * Turns mesh renderers into draw items. collect() passes over objects under the view's hidden
 * roots and hands the others to add(), which settles visibility once for the whole mesh and then
 * copies one prepared item per sub-mesh.
 */
#include "engine/render/MeshRendererProvider.h"

#include <algorithm>

#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

namespace {
// Meshes whose bounds were never computed read as one point at the origin: never cull those.
bool boundsUnknown(const Mesh& mesh) {
    return mesh.bounds.min == mesh.bounds.max && !mesh.vertices.empty();
}

// The climb starts at the object itself, so a hidden root counts as being under itself.
bool under(const SceneObject& object, const std::vector<const SceneObject*>& roots) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (std::find(roots.begin(), roots.end(), o) != roots.end()) return true;
    return false;
}
}  // namespace

void MeshRendererProvider::collect(World& world, const RenderView& view, std::vector<DrawItem>& out) {
    for (MeshRenderer* renderer : world.findComponents<MeshRenderer>()) {
        // Drawn by their own view, and their visibility is that view's.
        if (!view.hidden.empty() && under(renderer->object(), view.hidden)) continue;
        add(*renderer, view, out);
    }
}

void MeshRendererProvider::add(MeshRenderer& renderer, const RenderView& view, std::vector<DrawItem>& out) {
    // Cleared before the early returns, so a renderer that is disabled or has lost its mesh does
    // not keep an earlier true.
    renderer.isVisible = false;
    if (!renderer.enabled()) return;
    const MeshHolder* holder = renderer.holder();
    if (!holder || !holder->mesh || holder->mesh->subMeshes.empty()) return;
    const MeshPtr& mesh = holder->mesh;

    DrawItem item;
    item.mesh = mesh;
    item.model = renderer.transform().localToWorldMatrix();
    item.castShadows = renderer.castShadows;
    if (boundsUnknown(*mesh)) {
        item.worldBounds = {glm::vec3(item.model[3]), glm::vec3(item.model[3])};
        item.visible = true;
    } else {
        item.worldBounds = Frustum::transformBounds(mesh->bounds, item.model);
        item.visible = view.frustum.intersects(item.worldBounds);
    }
    // Something out of view stays in the list if it casts shadows, since those may fall inside the
    // view.
    if (!item.visible && !item.castShadows) return;
    renderer.isVisible = item.visible;

    const auto& materials = renderer.materials;
    // The same for every sub-mesh of a renderer without materials.
    const MaterialPtr plain = materials.empty() ? renderer.plainMaterial() : nullptr;
    for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
        if (mesh->subMeshes[s].size() < 3) continue;
        DrawItem& added = out.emplace_back(item);
        added.subMesh = static_cast<int>(s);
        // With two materials and four sub-meshes, sub-meshes 0 to 3 use materials 0, 1, 1, 1.
        // Skipped sub-meshes still count, so the pairing does not shift.
        added.material = materials.empty() ? plain : materials[std::min(s, materials.size() - 1)];
    }
}

} // namespace engine
