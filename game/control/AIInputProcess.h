#pragma once
// Follows another source (its driver) with a smoothed unit direction. Without a wish from
// the driver it keeps pointing along the body's own last motion, so once the body moves the
// source always points somewhere.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/runtime/Ref.h"
#include "game/control/InputManager.h"

namespace game {

class AIInputProcess : public InputManager {
    ENGINE_COMPONENT(AIInputProcess)
public:
    engine::Ref<InputManager> driver;     // optional
    engine::Ref<engine::RigidBody> body;  // optional
    glm::vec2 dv{0.0f};

    float dx() const override { return _dx; }
    float dy() const override { return _dy; }
    bool action() const override { return _action; }

    // The body's velocity as recorded after the last frame's work; zero at first.
    glm::vec3 recordedVelocity() const { return _velocity; }

protected:
    void onUpdate() override;
    void onLateUpdate() override;

private:
    glm::vec2 movement() const;

    float _dx = 0.0f;
    float _dy = 0.0f;
    bool _action = false;
    // Named apart from InputManager::velocity(), which it would otherwise hide.
    glm::vec3 _velocity{0.0f};
};

} // namespace game
