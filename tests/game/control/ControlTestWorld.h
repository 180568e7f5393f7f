#pragma once
// A world with the shared touch state fed through engine::InputState::global(), a frame at
// a time: frame([&](InputState& in) { in.touchDown(1, {100, 200}); }).
#include <functional>

#include "engine/input/InputState.h"
#include "engine/runtime/World.h"
#include "game/control/MobileInput.h"

namespace game::test {

struct ControlTestWorld {
    engine::World world;
    engine::SceneObject* inputObject = nullptr;
    game::MobileInput* mobile = nullptr;

    explicit ControlTestWorld(bool withMobileInput = true) {
        engine::InputState::global().clear();
        engine::InputState::global().setScreenSize(1080, 1920);
        if (withMobileInput) {
            inputObject = world.createObject("Input");
            mobile = inputObject->addComponent<game::MobileInput>();
        }
    }
    ~ControlTestWorld() { engine::InputState::global().clear(); }

    // One frame of 1/60 s (or `dt`) with this frame's events fed first.
    void frame(const std::function<void(engine::InputState&)>& feed = {}, float dt = 1.0f / 60.0f) {
        engine::InputState& in = engine::InputState::global();
        in.beginFrame();
        if (feed) feed(in);
        world.tick(dt);
    }
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) frame({}, dt);
    }
};

} // namespace game::test
