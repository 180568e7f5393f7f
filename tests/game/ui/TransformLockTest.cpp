// A locked object follows its target's world pose every frame and keeps its own scale.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/runtime/World.h"
#include "game/ui/TransformLock.h"

namespace {

TEST(TransformLock, TakesTheTargetsWorldPositionAndRotationEveryFrame) {
    engine::World world;
    auto* rig = world.createObject("Rig");
    rig->transform().setPosition({10, 0, 0});
    rig->transform().setEulerAngles({0, 90, 0});
    // The rig's scale and turn make the hand's world pose differ from its local one, so a lock
    // that copied local values would fail here.
    rig->transform().setLocalScale(glm::vec3(3.0f));
    auto* hand = world.createObject("Hand", rig);
    hand->transform().setLocalPosition({0, 1, 1});
    auto* shield = world.createObject("Shield");
    shield->transform().setLocalScale(glm::vec3(0.5f));
    shield->addComponent<game::TransformLock>()->target = hand;

    for (int frame = 0; frame < 3; ++frame) {
        // The rig moves before the tick, so a shield one frame late would be one unit off.
        rig->transform().translate({0, 0, 1});
        world.tick(1.0f / 60.0f);
        EXPECT_NEAR(glm::distance(shield->transform().position(), hand->transform().position()), 0.0f, 1e-5f);
        // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 counts
        // as equal.
        EXPECT_NEAR(std::abs(glm::dot(shield->transform().rotation(), hand->transform().rotation())), 1.0f, 1e-6f);
        EXPECT_EQ(shield->transform().localScale(), glm::vec3(0.5f));
    }
}

TEST(TransformLock, WithoutATargetTheObjectStays) {
    engine::World world;
    auto* shield = world.createObject("Shield");
    shield->transform().setPosition({1, 2, 3});
    auto* hand = world.createObject("Hand");
    auto* lock = shield->addComponent<game::TransformLock>();
    world.tick(1.0f / 60.0f);
    EXPECT_EQ(shield->transform().position(), glm::vec3(1, 2, 3));

    lock->target = hand;
    world.destroy(hand);  // gone at the end of this frame
    world.tick(1.0f / 60.0f);
    // The lock may have moved the shield while the hand still existed, so a new position is set
    // once the target is gone; the last tick must leave it alone.
    shield->transform().setPosition({4, 5, 6});
    world.tick(1.0f / 60.0f);
    EXPECT_EQ(shield->transform().position(), glm::vec3(4, 5, 6));
}

} // namespace
