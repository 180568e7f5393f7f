// A billboard tilts to face the main camera, seen from the side only: it never turns sideways.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/runtime/World.h"
#include "game/ui/Billboard.h"

namespace {

// Places a label and a camera, ticks the world and checks which way the label's forward axis
// points. The expected direction runs from the camera to the label with X dropped, so the label's
// forward points away from the camera. A second test covers the cases with no usable direction,
// where the last tilt has to stay.
TEST(Billboard, TiltsTowardTheMainCameraWithoutTurningSideways) {
    struct Case {
        const char* name;
        glm::vec3 camera, label;
        glm::vec3 forward;  // expected
    };
    // For "off to one side" label minus camera is (-9, -10, 10); without X that is (0, -10, 10),
    // the same tilt as in the first case.
    const Case cases[] = {
        {"above and behind", {0, 10, -10}, {0, 0, 0}, glm::normalize(glm::vec3(0, -1, 1))},
        {"off to one side", {7, 10, -10}, {-2, 0, 0}, glm::normalize(glm::vec3(0, -1, 1))},
        {"level in front", {3, 1, 5}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        // Made before the main camera, so taking the first camera found would pick the wrong one.
        auto* decoy = world.createObject("Decoy")->addComponent<engine::Camera>();
        auto* main = world.createObject("Main Camera");
        main->setTag("MainCamera");
        main->addComponent<engine::Camera>();
        main->transform().setPosition(c.camera);
        auto* label = world.createObject("Label");
        label->transform().setPosition(c.label);
        auto* billboard = label->addComponent<game::Billboard>();
        world.tick(1.0f / 60.0f);
        EXPECT_EQ(billboard->camTransform.get(), main) << "the main camera, not " << decoy->object().name();
        EXPECT_NEAR(glm::dot(label->transform().forward(), c.forward), 1.0f, 1e-5f);
        // Either sign passes, because a label that faces -Z can have its right axis along -X.
        EXPECT_NEAR(std::abs(label->transform().right().x), 1.0f, 1e-5f) << "no sideways turn";
    }
}

TEST(Billboard, KeepsItsTiltWhenTheCameraIsGoneOrRightAboveIt) {
    engine::World world;
    auto* main = world.createObject("Main Camera");
    main->addComponent<engine::Camera>();
    main->transform().setPosition({0, 10, -10});
    auto* label = world.createObject("Label");
    label->addComponent<game::Billboard>();
    world.tick(1.0f / 60.0f);
    const glm::vec3 tilted = label->transform().forward();

    main->transform().setPosition({4, 0, 0});  // the same point once X is dropped
    world.tick(1.0f / 60.0f);
    EXPECT_NEAR(glm::dot(label->transform().forward(), tilted), 1.0f, 1e-6f);

    world.destroy(main);
    world.tick(1.0f / 60.0f);
    // The second tick checks a later frame too, not just the one right after the destroy.
    world.tick(1.0f / 60.0f);
    EXPECT_NEAR(glm::dot(label->transform().forward(), tilted), 1.0f, 1e-6f);
}

} // namespace
