// The king's speed trails share one length, the lifetime of every trail, and one material.
#include <gtest/gtest.h>

#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"
#include "game/ui/SpeedTrail.h"

namespace {

TEST(SpeedTrail, LengthAndMaterialGoToEveryTrailThatStillExists) {
    engine::World world;
    auto* king = world.createObject("King");
    auto* left = world.createObject("Left", king)->addComponent<engine::TrailRenderer>();
    auto* right = world.createObject("Right", king)->addComponent<engine::TrailRenderer>();
    auto* gone = world.createObject("Gone", king)->addComponent<engine::TrailRenderer>();
    auto* trail = king->addComponent<game::SpeedTrail>();
    // The live right trail stands after the destroyed and the null one, so it is reached only if
    // both are skipped and the loop goes on.
    trail->trails = {left, gone, nullptr, right};
    world.destroy(&gone->object());
    // Runs a frame after the destroy call, so the trail is gone before the length is written.
    world.tick(1.0f / 60.0f);

    trail->length(0.8f);
    EXPECT_EQ(trail->length(), 0.8f);
    EXPECT_EQ(left->time, 0.8f);
    EXPECT_EQ(right->time, 0.8f);
    auto paint = std::make_shared<engine::Material>();
    trail->Repaint(paint);
    EXPECT_EQ(left->material, paint);
    EXPECT_EQ(right->material, paint);
}

TEST(SpeedTrail, WithoutTrailsItKeepsItsLengthOnly) {
    // The trail list stays empty here, so setting a length and repainting have nothing to write to
    // and must still work.
    engine::World world;
    auto* trail = world.createObject("King")->addComponent<game::SpeedTrail>();
    trail->length(2.0f);
    trail->Repaint(std::make_shared<engine::Material>());
    EXPECT_EQ(trail->length(), 2.0f);
}

} // namespace
