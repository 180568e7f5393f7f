#pragma once
// A world with a tween system and one object to tween, stepped in whole 1/60 s frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"

namespace tweentest {

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.tick(kFrame);
    }

    engine::World world;
    engine::TweenSystem& tweens = engine::TweenSystem::of(world);
    engine::SceneObject* object = world.createObject("Tweened");
    std::vector<std::string> journal;
};

} // namespace tweentest
