/*
 * Pins down how the main camera is chosen, how a camera maps between world points and pixels, that
 * camera and sun are known as level data, and how cubemap face requests gather. Most tests put
 * cameras into a World of their own through addCamera, then ask either the world-wide lookup or
 * the camera itself. No frame is run or drawn, so the answers come straight from component state
 * and transforms.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/DirectionalLight.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

Camera* addCamera(World& world, const char* name, const char* tag = nullptr) {
    SceneObject* object = world.createObject(name);
    if (tag) object->setTag(tag);
    return object->addComponent<Camera>();
}

TEST(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    World world;
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera* plain = addCamera(world, "Plain");
    Camera* offTagged = addCamera(world, "OffTagged", "MainCamera");
    // Tagged but disabled, so it must be passed over and the untagged camera wins.
    offTagged->setEnabled(false);
    EXPECT_EQ(Camera::main(world), plain);

    // Created after the plain one and still chosen: the tag outranks creation order.
    Camera* tagged = addCamera(world, "Tagged", "MainCamera");
    EXPECT_EQ(Camera::main(world), tagged);
    // Switching off the object counts as much as disabling the component, so the choice falls back
    // to the untagged camera.
    tagged->object().setActive(false);
    EXPECT_EQ(Camera::main(world), plain);
    plain->setEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
}

TEST(CameraTest, ScreenPointsFollowTheObjectsAxesAndRoundTripThroughRays) {
    World world;
    Camera* camera = addCamera(world, "Camera");
    camera->transform().setPosition({1.0f, 2.0f, 3.0f});
    camera->transform().setEulerAngles({20.0f, 35.0f, 0.0f});
    const Transform& t = camera->transform();
    const int w = 540, h = 960;

    const glm::vec3 ahead = camera->worldToScreenPoint(t.position() + t.forward() * 10.0f, w, h);
    EXPECT_NEAR(ahead.x, w / 2.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, h / 2.0f, 1e-3f);
    // z is the depth along forward in world units, so ten units ahead gives 10.
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // The object's right and up are the picture's right and up (origin bottom left).
    const glm::vec3 right = camera->worldToScreenPoint(t.position() + t.forward() * 10.0f + t.right(), w, h);
    const glm::vec3 up = camera->worldToScreenPoint(t.position() + t.forward() * 10.0f + t.up(), w, h);
    EXPECT_GT(right.x, w / 2.0f + 10.0f);
    EXPECT_NEAR(right.y, h / 2.0f, 1e-2f);
    EXPECT_GT(up.y, h / 2.0f + 10.0f);

    const glm::vec2 pixel{100.0f, 700.0f};
    const Camera::Ray ray = camera->screenPointToRay(pixel, w, h);
    // The distance 25 is arbitrary: a point anywhere ahead on the ray lands on the same pixel.
    const glm::vec3 back = camera->worldToScreenPoint(ray.origin + ray.direction * 25.0f, w, h);
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
}

TEST(CameraTest, CameraAndSunAreLevelData) {
    for (const char* name : {"Camera", "DirectionalLight"}) {
        const ComponentType* type = ComponentRegistry::instance().find(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_GE(type->fields.size(), 5u) << name;
    }
    EXPECT_EQ(DirectionalLight::main(World()), nullptr);
}

}  // namespace

namespace {

TEST(CameraTest, CubeFacesLookAlongTheSixAxesAndRequestsAddUpUntilTaken) {
    const glm::vec3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < Camera::CubeFaces; ++face) {
        SCOPED_TRACE(face);
        const glm::quat q = Camera::cubeFaceRotation(face);
        const glm::vec3 forward = q * glm::vec3(0, 0, 1), up = q * glm::vec3(0, 1, 0);
        EXPECT_NEAR(glm::distance(forward, axes[face]), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(up, forward), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(up), 1.0f, 1e-5f);
    }
    World world;
    Camera* probe = addCamera(world, "CubemapCamera");
    probe->renderToCubemap(1 << 2);
    // The mask is 32 + 4 + 512 = 548; its low six bits are 36, and the 4 already pending adds
    // nothing new.
    probe->renderToCubemap(1 << 5 | 1 << 2 | 1 << 9);  // bits past the six faces mean nothing
    EXPECT_EQ(probe->pendingCubemapFaces(), 1 << 2 | 1 << 5);
    // Calls are counted, not faces: face 2 was asked for twice but is pending once.
    EXPECT_EQ(probe->cubemapRequests(), 2);
    EXPECT_EQ(probe->takeCubemapRequest(), 1 << 2 | 1 << 5);
    EXPECT_EQ(probe->pendingCubemapFaces(), 0);
}

}  // namespace
