#pragma once
// Moves one king: every physics step it turns its input source's wish into the horizontal
// velocity and the facing of the king's rigid body, on the ground or in the air; every
// frame it feeds the king's animator. The same code moves the player's and rival kings.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/control/InputManager.h"

namespace game {

class Player : public engine::Component {
    ENGINE_COMPONENT(Player)
public:
    // Per physics step: how far the ground normal follows its target, and the facing turns.
    static constexpr float T = 0.2f;

    engine::Ref<InputManager> input;        // empty: no wish, the king only slows down
    engine::Ref<engine::Animator> animator; // gets "speed" and "inAir"
    float maximumSpeed = 5.0f;  // 1..10, world units per second
    float acceleration = 25.0f; // 1..50, velocity added per physics step per unit of wish
    float damping = 0.5f;       // 0.1..1, the ground damping target
    float speedFactor = 1.0f;   // 0..1, terrain factor

    float _speedF = 0.0f;  // burst factor; eases towards 0.5 every frame
    float _speedB = 0.0f;  // booster bonus

    bool inAir = false;                    // no ground under the king at the last step
    glm::vec3 groundNormal{0.0f, 1.0f, 0.0f};
    float _damping = 0.5f;                 // effective damping

    engine::RigidBody* body() const { return _body.get(); }

    // maximumSpeed * speedFactor * (_speedF + 0.5 + _speedB), never below zero.
    float maxSpeed() const;

    void CheckGround();
    void Move();

protected:
    void onCreate() override;
    void onFixedUpdate() override;
    void onUpdate() override;

private:
    engine::Ref<engine::RigidBody> _body;
};

} // namespace game
