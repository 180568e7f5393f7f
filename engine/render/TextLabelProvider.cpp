/*
 * Turns labels into draw items by building a model matrix straight from the camera's axes, so the
 * object's own rotation and scale have no effect. Labels outside the frustum are dropped.
 */
#include "engine/render/TextLabelProvider.h"

#include "engine/render/TextLabel.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

void TextLabelProvider::collect(World& world, const RenderView& view, std::vector<DrawItem>& out) {
    for (TextLabel* label : world.findComponents<TextLabel>()) {
        if (!label->enabled() || label->text.empty() || label->size <= 0.0f) continue;
        const MeshPtr& mesh = label->glyphs();
        if (!mesh || mesh->subMeshes.empty() || mesh->subMeshes.front().empty()) continue;
        DrawItem item;
        item.mesh = mesh;
        item.material = label->material();
        // The label's +X is the picture's right, +Y its up, +Z away from the viewer.
        const glm::vec3 at = label->transform().position() + label->offset;
        // The columns are the three scaled axes and the position. At size 0.5 a line one unit high
        // becomes 0.5 world units high, and glyphs facing -Z look back at the viewer.
        item.model = glm::mat4(glm::vec4(view.right * label->size, 0.0f), glm::vec4(view.up * label->size, 0.0f),
                               glm::vec4(view.forward * label->size, 0.0f), glm::vec4(at, 1.0f));
        item.worldBounds = Frustum::transformBounds(mesh->bounds, item.model);
        item.castShadows = false;
        // The test needs world bounds, so it comes after the model matrix is set.
        item.visible = view.frustum.intersects(item.worldBounds);
        if (item.visible) out.push_back(std::move(item));
    }
}

} // namespace engine
