#pragma once
// The on-screen test without a window: after every frame's late work, marks each watched
// MeshRenderer visible when its bounds meet the main camera's view (for a picture of width /
// height `aspect`), exactly as the GL renderer marks them when it draws. Added to a world,
// it makes isVisible the same with or without a window for the renderers game rules read (a
// figure that reacts only when seen), so those rules play the same headless.
#include <vector>

#include "engine/runtime/Ref.h"
#include "engine/runtime/World.h"

namespace engine {

class MeshRenderer;

class VisibilitySystem : public WorldSystem {
public:
    explicit VisibilitySystem(float aspect = 9.0f / 16.0f) : aspect(aspect) {}
    void lateUpdate(World& world) override { mark(world); }

    // Marks every watched renderer now; with no camera, none is visible.
    void mark(World& world);
    // A renderer rules now watch (MeshRenderer::setWatched tells the world's system).
    void watch(MeshRenderer& renderer);

    float aspect;

private:
    // The watched renderers, in the order first watched: a battle has thousands of renderers
    // and a handful watched, so a frame does not look through them all. Those watched before
    // this system came are found on its first mark.
    std::vector<Ref<MeshRenderer>> watched_;
    bool scanned_ = false;
};

} // namespace engine
