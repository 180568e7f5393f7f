#pragma once
// Follows another source (its driver) with a smoothed unit direction. Without a wish from
// the driver it keeps pointing along the body's own last motion, so once the body moves the
// source always points somewhere.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/runtime/Ref.h"
#include "game/control/StoredInput.h"

namespace game {

class AIInputProcess : public StoredInput {
    ENGINE_COMPONENT(AIInputProcess)
public:
    engine::Ref<InputManager> driver;     // optional
    engine::Ref<engine::RigidBody> body;  // optional
    glm::vec2 dv{0.0f};

    // The body's velocity as recorded after the last frame's work; zero at first.
    glm::vec3 recordedVelocity() const { return _velocity; }

protected:
    void onUpdate() override;
    void onLateUpdate() override;

private:
    glm::vec2 movement() const;

    // Named apart from InputManager::velocity(), which it would otherwise hide.
    glm::vec3 _velocity{0.0f};
};

} // namespace game
