#pragma once
// Gathers a RenderFrame from a world: the main camera, the main light and the draw items of
// every provider. A new kind of renderer component adds its provider in the constructor.
#include <memory>
#include <vector>

#include "engine/render/DrawItemProvider.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class Camera;
class SceneObject;
class World;

class RenderCollector {
public:
    RenderCollector();

    void addProvider(std::unique_ptr<DrawItemProvider> provider);

    // Refills `frame` (keeping its storage) for a picture of width / height `aspect`,
    // leaving out the subtrees in `hidden` (stages that views of their own draw).
    void collect(World& world, float aspect, RenderFrame& frame, const std::vector<const SceneObject*>& hidden = {});
    // A stage on its own: the models under `stage` through `camera` (enabled or not), lit by
    // the world's sun without shadows.
    void collectStage(World& world, const SceneObject& stage, const Camera& camera, float aspect, RenderFrame& frame);

private:
    std::vector<std::unique_ptr<DrawItemProvider>> providers_;
};

} // namespace engine
