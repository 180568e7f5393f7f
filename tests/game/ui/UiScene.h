#pragma once
// The small battle of KingdomScene with an interface: a 1080 x 1920 canvas root carrying the
// UI, the shared touch state fed through the global input, and builders for buttons.
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/input/InputState.h"
#include "game/control/MobileInput.h"
#include "game/ui/TapButton.h"
#include "game/ui/UI.h"
#include "game/units/KingdomScene.h"

namespace uitest {

struct UiScene : kingtest::KingdomScene {
    explicit UiScene(std::vector<glm::vec3> rivalLand = kingtest::rect(5, -2, 9, 2)) : KingdomScene(std::move(rivalLand)) {
        engine::InputState::global().clear();
        engine::InputState::global().setScreenSize(1080, 1920);
        engine::World::BuildScope build(world);
        world.createObject("Input")->addComponent<game::MobileInput>()->forceDeviceScreen = true;
        root = world.createObject("UI");
        root->addComponent<engine::Canvas>();
        root->addComponent<engine::RectTransform>();
        ui = root->addComponent<game::UI>();
    }
    ~UiScene() { engine::InputState::global().clear(); }

    engine::RectTransform* rect(const std::string& name, engine::SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
        auto* r = world.createObject(name, parent ? parent : root)->addComponent<engine::RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    engine::RectTransform* stretch(const std::string& name, engine::SceneObject* parent) {
        auto* r = rect(name, parent, {0, 0}, {0, 0});
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        return r;
    }
    // A button laid out like the interface template's: shadow, base, face with its label.
    game::TapButton* button(const std::string& name, glm::vec2 pos, glm::vec2 size, engine::SceneObject* parent = nullptr) {
        engine::World::BuildScope build(world);
        engine::RectTransform* r = rect(name, parent, pos, size);
        auto* b = r->object().addComponent<game::TapButton>();
        b->shadow = stretch("Shadow", &r->object())->object().addComponent<engine::CanvasImage>();
        b->bottom = stretch("Bottom", &r->object())->object().addComponent<engine::CanvasImage>();
        b->top = stretch("Top", &r->object())->object().addComponent<engine::CanvasImage>();
        b->label = stretch("Label", &b->top->object())->object().addComponent<engine::CanvasText>();
        return b;
    }

    // One frame with this frame's touch events (id 1), as the window or a script feeds them.
    enum class Touch { None, Down, Move, Up };
    void touch(Touch kind, glm::vec2 at) {
        engine::InputState& input = engine::InputState::global();
        input.beginFrame();
        if (kind == Touch::Down) input.touchDown(1, at);
        if (kind == Touch::Move) input.touchMove(1, at);
        if (kind == Touch::Up) input.touchUp(1, at);
        frame();
    }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) touch(Touch::None, {});
    }

    engine::SceneObject* root = nullptr;
    game::UI* ui = nullptr;
};

} // namespace uitest
