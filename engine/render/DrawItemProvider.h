#pragma once
// A source of draw items: one per kind of renderer component. RenderCollector asks each
// provider in turn every frame.
#include <vector>

#include "engine/render/DrawItem.h"
#include "engine/render/RenderView.h"

namespace engine {

class World;

class DrawItemProvider {
public:
    virtual ~DrawItemProvider() = default;
    // Appends this frame's items for `view`; may write back visibility to its components.
    virtual void collect(World& world, const RenderView& view, std::vector<DrawItem>& out) = 0;
};

} // namespace engine
