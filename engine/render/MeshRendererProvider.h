#pragma once
// Draw items of every enabled MeshRenderer whose object holds a mesh (MeshHolder): one per
// sub-mesh, the last material repeating. Sets MeshRenderer::isVisible from the view test.
#include "engine/render/DrawItemProvider.h"

namespace engine {

class MeshRenderer;

class MeshRendererProvider : public DrawItemProvider {
public:
    void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) override;
    // The items of one renderer (none when it is off or holds no mesh).
    static void add(MeshRenderer& renderer, const RenderView& view, std::vector<DrawItem>& out);
};

} // namespace engine
