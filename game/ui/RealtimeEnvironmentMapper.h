#pragma once
// A live reflection cube for its object's material: a capture camera of its own draws the
// surroundings from the object's position into a cube target, every face every frame, or one
// face a frame (the whole cube every six frames) to spread the cost.
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class RealtimeEnvironmentMapper : public engine::Component {
    ENGINE_COMPONENT(RealtimeEnvironmentMapper)
public:
    int cubemapSize = 128;         // pixels per face side
    bool oneFacePerFrame = false;
    engine::Ref<engine::Camera> cam;         // the capture camera, made on demand
    engine::RenderTexturePtr renderTexture;  // the cube target, made on demand

    // Draws the faces picked by faceMask (bit i: face i of +X, -X, +Y, -Y, +Z, -Z).
    void UpdateCubemap(int faceMask);

    RealtimeEnvironmentMapper() = default;
    // A clone makes its own camera and target: sharing them would tie two mappers together.
    RealtimeEnvironmentMapper(const RealtimeEnvironmentMapper& other);

protected:
    void onStart() override;
    void onLateUpdate() override;
    void onDisable() override;
};

} // namespace game
