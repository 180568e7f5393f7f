/*
 * UpdateCubemap does the work: it makes the camera and the cube target if they are missing, moves
 * the camera here and draws the faces in the mask. The first call fills the whole cube, and the
 * late update then repeats all faces or one in turn. Disabling drops both resources, and the next
 * late update after enabling makes them again.
 */
#include "game/ui/RealtimeEnvironmentMapper.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/World.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RealtimeEnvironmentMapper, [](engine::FieldTable<RealtimeEnvironmentMapper>& t) {
    t.field("cubemapSize", &RealtimeEnvironmentMapper::cubemapSize).range(1, 4096);
    t.field("oneFacePerFrame", &RealtimeEnvironmentMapper::oneFacePerFrame);
});

namespace {
constexpr float kCaptureFar = 100.0f;
constexpr int kDepthBits = 16;
} // namespace

// Only the settings are copied; cam and renderTexture stay empty until the clone's first capture.
RealtimeEnvironmentMapper::RealtimeEnvironmentMapper(const RealtimeEnvironmentMapper& other)
    : Component(other), cubemapSize(other.cubemapSize), oneFacePerFrame(other.oneFacePerFrame) {}

// Draws all faces even in one-face mode, so the reflection starts out complete.
void RealtimeEnvironmentMapper::onStart() { UpdateCubemap(engine::RenderTexture::kAllFaces); }

void RealtimeEnvironmentMapper::onLateUpdate() {
    const int face = static_cast<int>(world().time().frameCount % engine::RenderTexture::kFaceCount);
    // With one face a frame, frame 8 gives face 2 and so mask 4.
    UpdateCubemap(oneFacePerFrame ? 1 << face : engine::RenderTexture::kAllFaces);
}

void RealtimeEnvironmentMapper::UpdateCubemap(int faceMask) {
    const glm::vec3 at = transform().position();
    if (!cam) {
        engine::SceneObject* holder = world().createObject("CubemapCamera");
        holder->transform().setPosition(at);
        auto* capture = holder->addComponent<engine::Camera>();
        capture->farClipPlane = kCaptureFar;
        // It draws only when asked, never as a view of its own.
        capture->setEnabled(false);
        cam = capture;
    }
    if (!renderTexture) {
        renderTexture = std::make_shared<engine::RenderTexture>();
        renderTexture->name = "Cubemap";
        // The size is read only here, so a later change waits until the target is made anew.
        renderTexture->width = renderTexture->height = cubemapSize;
        renderTexture->depthBits = kDepthBits;
        renderTexture->dimension = engine::RenderTexture::Dimension::Cube;
        if (auto* renderer = getComponent<engine::MeshRenderer>())
            if (const engine::MaterialPtr& shared = renderer->material()) shared->setTexture("_Cube", renderTexture);
    }
    // The camera sits on an object of its own and has to be brought along before each capture.
    cam->transform().setPosition(at);
    cam->renderToCubemap(renderTexture.get(), faceMask);
}

void RealtimeEnvironmentMapper::onDisable() {
    if (engine::Camera* c = cam.get()) world().destroy(&c->object());
    cam = nullptr;
    // The material is cleared only if it still holds this target, so a texture set by someone else
    // stays. Left in place, the reference would keep the target alive after the reset.
    if (renderTexture)
        if (auto* renderer = getComponent<engine::MeshRenderer>())
            if (const engine::MaterialPtr& shared = renderer->material())
                if (shared->getTexture("_Cube") == renderTexture) shared->setTexture("_Cube", nullptr);
    renderTexture.reset();
}

} // namespace game
