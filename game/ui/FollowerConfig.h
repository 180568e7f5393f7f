#pragma once
// Tuning shared by any number of followers: how fast they chase and turn, and the base
// offsets from what they follow and look at.
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"

namespace game {

class FollowerConfig : public engine::Component {
    ENGINE_COMPONENT(FollowerConfig)
public:
    glm::vec3 movementSpeed{1.0f};        // per-axis follow rate, per second
    glm::vec3 positionOffset{0.0f};       // from the follow target
    bool movementIsRelative = false;      // the offset turns with the target's heading
    bool multiplyByDistance = false;      // chase faster when far away
    glm::vec3 rotationSpeed{1.0f};        // per-axis turn rate on Euler angles, per second
    glm::vec3 rotationOffset{0.0f};       // of the point looked at, from the look target
    bool rotationIsRelative = false;      // the look offset turns with the look target
    // How fast changes of a follower's own offsets take effect and how fast it starts and
    // stops; 0 freezes both.
    float dynamicSpeed = 1.0f;
    bool transformLocally = false;        // write the result relative to the parent

    // Every follower using this config jumps to its place and look at once.
    void Synchronize();
};

} // namespace game
