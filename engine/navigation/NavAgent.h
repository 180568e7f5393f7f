#pragma once
// Placeholder until the navigation surface lands: it keeps a destination and never has a path.
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class NavAgent : public Component {
    ENGINE_COMPONENT(NavAgent)
public:
    float speed = 3.5f;
    float radius = 0.3f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;
    bool updateRotation = true;
    glm::vec3 velocity{0.0f};

    void setDestination(glm::vec3 target) { destination_ = target; }
    glm::vec3 destination() const { return destination_; }
    bool hasPath() const { return false; }
    bool pathPending() const { return false; }
    glm::vec3 desiredVelocity() const { return glm::vec3(0.0f); }
    void setVelocity(glm::vec3 v) { velocity = v; }
    void resetPath() {}

private:
    glm::vec3 destination_{0.0f};
};

} // namespace engine
