#pragma once
// Gathers a RenderFrame from a world: the main camera, the main light and the draw items of
// every provider. A new kind of renderer component adds its provider in the constructor.
#include <memory>
#include <vector>

#include "engine/render/DrawItemProvider.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class World;

class RenderCollector {
public:
    RenderCollector();

    void addProvider(std::unique_ptr<DrawItemProvider> provider);

    // Refills `frame` (keeping its storage) for a picture of width / height `aspect`.
    void collect(World& world, float aspect, RenderFrame& frame);

private:
    std::vector<std::unique_ptr<DrawItemProvider>> providers_;
};

} // namespace engine
