/*
 * Turns a world into plain values that can be drawn without asking it again. The normal path poses
 * the rigs, copies camera and sun, then hands the finished view to the providers in the order they
 * were added, and they append to one shared item list. The stage path skips the providers and adds
 * the mesh renderers below one object directly. Both refill a frame the caller may reuse, so what
 * they leave unwritten stays from the picture before.
 */
#include "engine/render/RenderCollector.h"

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/LineRendererProvider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshRendererProvider.h"
#include "engine/render/ParticleSystemProvider.h"
#include "engine/render/TextLabelProvider.h"
#include "engine/render/TrailRendererProvider.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

RenderCollector::RenderCollector() {
    providers_.push_back(std::make_unique<MeshRendererProvider>());
    providers_.push_back(std::make_unique<LineRendererProvider>());
    providers_.push_back(std::make_unique<TrailRendererProvider>());
    providers_.push_back(std::make_unique<ParticleSystemProvider>());
    providers_.push_back(std::make_unique<TextLabelProvider>());
}

void RenderCollector::addProvider(std::unique_ptr<DrawItemProvider> provider) {
    providers_.push_back(std::move(provider));
}

namespace {

void look(const Camera& camera, float aspect, RenderView& view) {
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix(aspect);
    // glm multiplies column vectors, so the view on the right is applied to a point first. The
    // frustum is built from this product and has to come after it.
    view.viewProjection = view.projection * view.view;
    view.frustum = Frustum(view.viewProjection);
    view.position = camera.transform().position();
    view.forward = camera.transform().forward();
    view.right = camera.transform().right();
    view.up = camera.transform().up();
    view.fieldOfView = camera.fieldOfView;
    view.aspect = aspect;
    view.nearClip = camera.nearClipPlane;
    view.farClip = camera.farClipPlane;
    view.clearColor = camera.backgroundColor;
}

void light(World& world, RenderFrame::Light& light) {
    // Resetting first keeps a sun that has since gone from lighting a reused frame: without one
    // the colour is zero and the default ambient remains.
    light = RenderFrame::Light{};
    if (const DirectionalLight* sun = DirectionalLight::main(world)) {
        light.direction = sun->direction();
        // Alpha is dropped; a colour of (1, 0.5, 0) at intensity 2 gives (2, 1, 0).
        light.color = glm::vec3(sun->color) * sun->intensity;
        light.skyAmbient = glm::vec3(sun->ambientColor) * sun->ambientIntensity;
        light.groundAmbient = glm::vec3(sun->ambientGroundColor) * sun->ambientIntensity;
        light.shadows = sun->shadows && sun->shadowStrength > 0.0f;
        light.shadowStrength = sun->shadowStrength;
        light.shadowDistance = sun->shadowDistance;
    }
}

}  // namespace

void RenderCollector::collect(World& world, float aspect, RenderFrame& frame, const std::vector<const SceneObject*>& hidden) {
    frame.items.clear();
    Animator::poseAll(world);  // rigs take their pose only for a picture
    const Camera* camera = Camera::main(world);
    frame.hasCamera = camera != nullptr;
    frame.time = float(world.time().time);
    // The items are already empty here, but view and light still hold their earlier values, so
    // hasCamera must be checked before reading them.
    if (!camera) return;
    look(*camera, aspect, frame.view);
    frame.view.hidden = hidden;
    light(world, frame.light);
    for (const auto& provider : providers_) provider->collect(world, frame.view, frame.items);
}

void RenderCollector::collectStage(World& world, const SceneObject& stage, const Camera& camera, float aspect,
                                   RenderFrame& frame) {
    frame.items.clear();
    frame.hasCamera = true;
    frame.time = float(world.time().time);
    look(camera, aspect, frame.view);
    frame.view.hidden.clear();
    light(world, frame.light);
    // Has to follow light(), which copies the sun's own shadow setting.
    frame.light.shadows = false;
    for (MeshRenderer* r : stage.getComponentsInChildren<MeshRenderer>()) MeshRendererProvider::add(*r, frame.view, frame.items);
}

} // namespace engine
