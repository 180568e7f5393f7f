#pragma once
// A perspective camera on an object: it looks along the object's +Z with +Y up and +X to the
// right of the picture. The renderer draws the world through the main camera.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderTexture.h"
#include "engine/runtime/Component.h"

namespace engine {

class World;

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;     // vertical, degrees, in (0, 180)
    float nearClipPlane = 0.3f;    // > 0
    float farClipPlane = 1000.0f;  // > nearClipPlane
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // clear colour
    // Asks the renderer to keep this camera's depth for effects that sample it.
    bool depthTexture = false;

    // The first enabled camera tagged "MainCamera", else the first enabled camera, else null.
    static Camera* main(const World& world);

    // World to view space, with the view looking down -Z as OpenGL wants it (so the picture's
    // right is the object's +X).
    glm::mat4 viewMatrix() const;
    // OpenGL clip space (depth -1..1) for a picture of width / height `aspect`.
    glm::mat4 projectionMatrix(float aspect) const;

    // Pixels on a width x height screen (origin bottom left); z is the distance in front of
    // the camera along its view (negative behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, int width, int height) const;

    struct Ray {
        glm::vec3 origin;
        glm::vec3 direction;  // unit length
    };
    // The ray from the near plane through a screen pixel (origin bottom left).
    Ray screenPointToRay(const glm::vec2& pixel, int width, int height) const;

    // Asks for the faces of a cube target picked by `faceMask` (RenderTexture's face bits) to
    // be drawn from this camera's position with its clip planes and clear colour, enabled or
    // not: a disabled camera draws only on request. False, asking nothing, when the target
    // is missing or not a cube, or the mask picks no face.
    bool renderToCubemap(RenderTexture* target, int faceMask) const;
};

} // namespace engine
