#pragma once
// The on-screen test without a window: after every frame's late work, marks each watched
// MeshRenderer visible when its bounds meet the main camera's view (for a picture of width /
// height `aspect`), exactly as the GL renderer marks them when it draws. Added to a world,
// it makes isVisible the same with or without a window for the renderers game rules read (a
// figure that reacts only when seen), so those rules play the same headless.
#include "engine/runtime/World.h"

namespace engine {

class VisibilitySystem : public WorldSystem {
public:
    explicit VisibilitySystem(float aspect = 9.0f / 16.0f) : aspect(aspect) {}
    void lateUpdate(World& world) override { mark(world, aspect); }

    // Marks every watched renderer now; with no camera, none is visible.
    static void mark(World& world, float aspect);

    float aspect;
};

} // namespace engine
