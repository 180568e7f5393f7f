#pragma once
// A perspective camera on an object: it looks along the object's +Z with +Y up and +X to the
// right of the picture. The renderer draws the world through the main camera.
#include <utility>

#include <glm/gtc/quaternion.hpp>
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
    // Edge in pixels of the cube map faces this camera renders on request.
    int cubemapSize = 128;

    // Cube map faces in the standard order: +X, -X, +Y, -Y, +Z, -Z for bits 0 to 5.
    static constexpr int CubeFaces = 6;
    static constexpr int AllCubeFaces = 63;
    // Asks for the faces in `faceMask` to be rendered from this camera's position (a
    // reflection probe renders on request only). The back end that draws cube maps takes the
    // request with takeCubemapRequest(); without one, requests only add up.
    void renderToCubemap(int faceMask) { cubemapRequest_ |= faceMask & AllCubeFaces; ++cubemapRequests_; }
    int takeCubemapRequest() { return std::exchange(cubemapRequest_, 0); }
    int pendingCubemapFaces() const { return cubemapRequest_; }
    int cubemapRequests() const { return cubemapRequests_; }  // calls so far
    // Where face `face` looks from the camera's position (its +Z) and its up, as a rotation;
    // with a 90-degree field of view and a square picture, the six cover every direction.
    static glm::quat cubeFaceRotation(int face);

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
private:
    int cubemapRequest_ = 0;
    int cubemapRequests_ = 0;
};

} // namespace engine
