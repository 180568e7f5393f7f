#pragma once
// Draw items of every enabled LineRenderer with two points or more: its ribbon, flat on the ground.
#include "engine/render/DrawItemProvider.h"

namespace engine {

class LineRendererProvider : public DrawItemProvider {
public:
    void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) override;
};

} // namespace engine
