#pragma once
// What one camera sees this frame, in the form the drawing code wants.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Frustum.h"

namespace engine {

class SceneObject;

struct RenderView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    Frustum frustum;
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};  // the picture's right, in the world
    glm::vec3 up{0.0f, 1.0f, 0.0f};     // the picture's up, in the world
    float fieldOfView = 60.0f;   // vertical, degrees
    float aspect = 1.0f;         // width / height
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Subtrees this view leaves out because another view draws them (a small stage shown in
    // the interface). Only mesh renderers are left out: a stage holds models.
    std::vector<const SceneObject*> hidden;
};

} // namespace engine
