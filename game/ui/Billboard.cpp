#include "game/ui/Billboard.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/runtime/World.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Billboard);

void Billboard::onStart() {
    if (engine::Camera* main = engine::Camera::main(world())) camTransform = &main->object();
}

void Billboard::onUpdate() {
    const engine::SceneObject* cam = camTransform.get();
    if (!cam) return;
    glm::vec3 d = transform().position() - cam->transform().position();
    d.x = 0.0f;
    // Straight above or below the camera in its side view: no direction to face along.
    if (glm::dot(d, d) < 1e-12f) return;
    transform().setRotation(engine::lookRotation(d));
}

} // namespace game
