#pragma once
// The finger hint: a finger image sweeping a flattened figure eight (a lemniscate of Gerono,
// 2 x scale wide), fastest in the middle, with a trail behind it.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

#include <glm/vec2.hpp>

namespace engine {
class CanvasText;
class RectTransform;
class TrailRenderer;
} // namespace engine

namespace game {

class InfCtrlPanel : public engine::Component {
    ENGINE_COMPONENT(InfCtrlPanel)
public:
    engine::Ref<engine::CanvasText> header;
    engine::Ref<engine::RectTransform> finger;
    engine::Ref<engine::TrailRenderer> trail;  // optional
    float scale = 100.0f;
    float speed = 2.0f;
    float t = 2.0f;           // place on the path, 0..2
    float direction = -1.0f;  // +1 or -1

    // The path point for place `t` sweeping in `direction`.
    static glm::vec2 Target(float t, float direction, float scale);
    // One frame's advance of (t, direction) by `dt` seconds.
    void Advance(float dt);

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
