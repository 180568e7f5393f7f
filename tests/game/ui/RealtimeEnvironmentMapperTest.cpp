// The reflection cube: made on first use with its own capture camera, one face a frame in
// the usual face order or all six every frame, and released when the mapper is disabled.
#include <gtest/gtest.h>

#include <array>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/World.h"
#include "game/ui/RealtimeEnvironmentMapper.h"

namespace {

using engine::RenderTexture;
using game::RealtimeEnvironmentMapper;

// A ball with a material and the mapper on the same object. The members are initialised in order,
// so world must stay first: ball is created from it.
struct MirrorWorld {
    engine::World world;
    engine::SceneObject* ball = world.createObject("Ball");
    engine::MaterialPtr chrome = std::make_shared<engine::Material>();
    RealtimeEnvironmentMapper* mapper = nullptr;

    explicit MirrorWorld(bool oneFacePerFrame) {
        ball->transform().setPosition({1, 2, 3});
        ball->addComponent<engine::MeshRenderer>()->setMaterial(chrome);
        mapper = ball->addComponent<RealtimeEnvironmentMapper>();
        // Set before the first tick, so the first update already runs in the chosen mode.
        mapper->oneFacePerFrame = oneFacePerFrame;
    }
    void frame() { world.tick(1.0f / 60.0f); }
    // How often each face has been asked for so far. Gives six zeros while there is no cube, so it
    // can be called before the first frame or after a release.
    std::array<uint32_t, 6> requests() const {
        return mapper->renderTexture ? mapper->renderTexture->faceRequests : std::array<uint32_t, 6>{};
    }
};

TEST(RealtimeEnvironmentMapper, MakesAHiddenCaptureCameraAndACubeForTheMaterial) {
    MirrorWorld m(false);
    m.frame();
    engine::Camera* capture = m.mapper->cam.get();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->object().name(), "CubemapCamera");
    // The camera component is off although its object exists, which also keeps it from being
    // picked as the main camera below.
    EXPECT_FALSE(capture->enabled()) << "it draws only on request";
    EXPECT_EQ(capture->farClipPlane, 100.0f);
    EXPECT_EQ(capture->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(engine::Camera::main(m.world), nullptr) << "never the view of the game";

    const engine::RenderTexturePtr& cube = m.mapper->renderTexture;
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->dimension, RenderTexture::Dimension::Cube);
    EXPECT_EQ(cube->width, 128);
    EXPECT_EQ(cube->height, 128);
    EXPECT_EQ(cube->depthBits, 16);
    // The material must hold the very same cube, not a copy, or the ball would show a texture that
    // is never refreshed.
    EXPECT_EQ(m.chrome->getTexture("_Cube"), cube);
    EXPECT_EQ(cube->pendingFaces, RenderTexture::kAllFaces);
    EXPECT_EQ(cube->capturePosition, glm::vec3(1, 2, 3));

    // Every frame all six faces again, from where the mapper is now.
    m.ball->transform().setPosition({4, 5, 6});
    m.frame();
    for (uint32_t n : m.requests()) EXPECT_EQ(n, 3u);  // before the first frame, and twice after
    EXPECT_EQ(capture->transform().position(), glm::vec3(4, 5, 6));
}

TEST(RealtimeEnvironmentMapper, OneFacePerFrameGoesRoundTheFacesInOrder) {
    MirrorWorld m(true);
    m.frame();
    // Before the first frame all six; then the frame count picks the face.
    const size_t firstFace = m.world.time().frameCount % 6;
    std::array<uint32_t, 6> last = m.requests();
    for (size_t f = 0; f < 6; ++f) EXPECT_EQ(last[f], f == firstFace ? 2u : 1u);
    // Twelve frames go round the cube twice, so the step from face 5 back to face 0 is covered
    // whatever the first face was.
    for (int i = 0; i < 12; ++i) {
        m.frame();
        const auto now = m.requests();
        const size_t face = m.world.time().frameCount % 6;
        // Comparing with the previous frame's counts shows that the chosen face gained one request
        // and the other five none.
        for (size_t f = 0; f < 6; ++f) EXPECT_EQ(now[f] - last[f], f == face ? 1u : 0u) << "frame " << i;
        last = now;
    }
}

TEST(RealtimeEnvironmentMapper, DisablingReleasesTheCameraAndTheCubeAndTheNextUpdateRemakesThem) {
    MirrorWorld m(false);
    m.frame();
    // Taken before disabling, since the mapper drops its own reference then. The Ref turns false
    // once the object is destroyed.
    engine::Ref<engine::SceneObject> capture = &m.mapper->cam->object();
    m.mapper->setEnabled(false);
    EXPECT_EQ(m.mapper->cam.get(), nullptr);
    EXPECT_EQ(m.mapper->renderTexture, nullptr);
    // The material has to let go of the cube as well, or it would keep a released texture in use.
    EXPECT_EQ(m.chrome->getTexture("_Cube"), nullptr);
    // The references are gone at once, but the camera's object is checked only after a frame has
    // run.
    m.frame();
    EXPECT_FALSE(capture) << "the capture camera's object is destroyed";

    m.mapper->setEnabled(true);
    m.frame();
    ASSERT_NE(m.mapper->cam.get(), nullptr);
    EXPECT_NE(&m.mapper->cam->object(), capture.get());
    EXPECT_EQ(m.chrome->getTexture("_Cube"), m.mapper->renderTexture);
}

} // namespace
