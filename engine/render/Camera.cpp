/*
 * Supplies the view and projection maths for a perspective camera, picks the main camera, and
 * files cube map requests. The screen and ray conversions are both built on viewMatrix() and
 * projectionMatrix(), so a change to either convention moves them together. Cube map requests draw
 * nothing here; they leave faces and capture settings on the target.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera, [](FieldTable<Camera>& t) {
    // Staying inside 0 and 180 keeps the tangent in the projection finite and above zero.
    t.field("fieldOfView", &Camera::fieldOfView).range(1, 179);
    t.field("nearClipPlane", &Camera::nearClipPlane).range(0.001, 1e6);
    t.field("farClipPlane", &Camera::farClipPlane).range(0.01, 1e7);
    t.field("backgroundColor", &Camera::backgroundColor).range(0, 1);
    t.field("depthTexture", &Camera::depthTexture);
    t.field("cubemapSize", &Camera::cubemapSize).range(1, 4096);
});

glm::quat Camera::cubeFaceRotation(int face) {
    // OpenGL's cube map convention: the four side faces have -Y up, +Y has +Z up, -Y has -Z up.
    static const glm::vec3 forward[CubeFaces] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const glm::vec3 up[CubeFaces] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    // Out-of-range faces are clamped: -3 gives face 0 and 9 gives face 5.
    const int f = face < 0 ? 0 : face >= CubeFaces ? CubeFaces - 1 : face;
    return lookRotation(forward[f], up[f]);
}

Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (Camera* camera : world.findComponents<Camera>()) {
        if (!camera->enabled()) continue;
        if (camera->object().compareTag("MainCamera")) return camera;
        // Only a fallback: the search goes on, since a tagged camera may come later.
        if (!first) first = camera;
    }
    return first;
}

glm::mat4 Camera::viewMatrix() const {
    // Rigid inverse of the camera pose; scale on the camera object is ignored on purpose so
    // a scaled parent does not warp the picture.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(transform().rotation()));
    // The translation applies first, then the inverse rotation.
    const glm::mat4 toLocal = glm::translate(rotation, -transform().position());
    // Flips z, so a point 5 units ahead of the object ends at view z -5. This is a mirror, not a
    // rotation.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * toLocal;
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, int width, int height) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix(float(width) / float(height)) * view;
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return {(clip.x / w * 0.5f + 0.5f) * float(width), (clip.y / w * 0.5f + 0.5f) * float(height),
            -view.z};
}

Camera::Ray Camera::screenPointToRay(const glm::vec2& pixel, int width, int height) const {
    const glm::mat4 inverse =
        glm::inverse(projectionMatrix(float(width) / float(height)) * viewMatrix());
    // Maps pixels to -1..1: x 600 on a width of 800 gives 0.5. Width and height must not be zero.
    const glm::vec2 ndc{pixel.x / float(width) * 2.0f - 1.0f, pixel.y / float(height) * 2.0f - 1.0f};
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves a w other than 1, so both points need the divide before they
    // are subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

bool Camera::renderToCubemap(RenderTexture* target, int faceMask) const {
    // Stray bits go first, so a mask holding nothing else is refused below.
    faceMask &= RenderTexture::kAllFaces;
    if (!target || target->dimension != RenderTexture::Dimension::Cube || faceMask == 0) return false;
    // Faces add up over calls, while the position, clip planes and colour are overwritten: the
    // latest request sets them for all pending faces.
    target->pendingFaces |= faceMask;
    target->capturePosition = transform().position();
    target->captureNear = nearClipPlane;
    target->captureFar = farClipPlane;
    target->captureClearColor = backgroundColor;
    // Counts each request per face, even if that face was already pending; mask 5 raises the
    // counts of faces 0 and 2.
    for (int face = 0; face < RenderTexture::kFaceCount; ++face)
        if (faceMask & (1 << face)) ++target->faceRequests[static_cast<size_t>(face)];
    return true;
}

} // namespace engine
