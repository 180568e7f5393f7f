#pragma once
// A ribbon left behind a moving object; each piece lives `time` seconds. Plain data for the
// renderer.
#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class TrailRenderer : public Component {
    ENGINE_COMPONENT(TrailRenderer)
public:
    float time = 5.0f;   // seconds a piece of the trail lives
    float width = 0.2f;  // world units at the head
    bool emitting = true;  // false leaves the pieces already made to fade
    MaterialPtr material;
};

} // namespace engine
