/*
 * Turns on the depth texture when the component is created; with no camera beside it, nothing
 * happens.
 */
#include "game/ui/CameraAdditionalSettings.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CameraAdditionalSettings);

void CameraAdditionalSettings::onCreate() {
    camera = getComponent<engine::Camera>();
    if (engine::Camera* c = camera.get()) c->depthTexture = true;
}

} // namespace game
