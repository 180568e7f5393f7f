#pragma once
// Camera settings that have no field on the camera itself: it asks the camera on its object
// to keep a depth texture (for effects that sample depth, such as the shore foam).
#include "engine/render/Camera.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class CameraAdditionalSettings : public engine::Component {
    ENGINE_COMPONENT(CameraAdditionalSettings)
public:
    engine::Ref<engine::Camera> camera;  // the one on the same object

protected:
    void onCreate() override;
};

} // namespace game
