// The extra camera setting asks the camera on its object for a depth texture when created.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/runtime/World.h"
#include "game/ui/CameraAdditionalSettings.h"

namespace {

TEST(CameraAdditionalSettings, AsksItsCameraForADepthTexture) {
    engine::World world;
    auto* object = world.createObject("Main Camera");
    auto* camera = object->addComponent<engine::Camera>();
    ASSERT_FALSE(camera->depthTexture);
    auto* settings = object->addComponent<game::CameraAdditionalSettings>();
    EXPECT_EQ(settings->camera.get(), camera);
    EXPECT_TRUE(camera->depthTexture);

    auto* alone = world.createObject("No Camera")->addComponent<game::CameraAdditionalSettings>();
    EXPECT_EQ(alone->camera.get(), nullptr);
}

} // namespace
