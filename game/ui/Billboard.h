#pragma once
// Tilts its object to face the main camera: it looks along the way from the camera to the
// object, seen from the side (both X components dropped), so labels lean back toward the view
// without turning sideways.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class Billboard : public engine::Component {
    ENGINE_COMPONENT(Billboard)
public:
    engine::Ref<engine::SceneObject> camTransform;  // the main camera's object, found before the first frame

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
