#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};  // full size in the object's local frame
};

} // namespace engine
