#pragma once
// Draw items of every enabled TrailRenderer that has a trail to show.
#include "engine/render/DrawItemProvider.h"

namespace engine {

class TrailRendererProvider : public DrawItemProvider {
public:
    void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) override;
};

} // namespace engine
