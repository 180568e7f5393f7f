#pragma once
// The game's own touch button: a face (`top`) over a base (`bottom`) with a drop shadow. It
// reads the shared touch state, not canvas events: a press counts only when the touch began
// inside the hit box and ended inside it; sliding off releases it without the event. Grey and
// deaf while the component is disabled.
#include <string>

#include <glm/vec4.hpp>

#include "engine/assets/EventHook.h"
#include "engine/canvas/CanvasRect.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class CanvasImage;
class CanvasText;
class RectTransform;
} // namespace engine

namespace game {

class TapButton : public engine::Component {
    ENGINE_COMPONENT(TapButton)
public:
    enum class State { Pressed = 0, Released = 1 };

    engine::Ref<engine::CanvasText> label;
    engine::Ref<engine::CanvasImage> top, bottom, shadow;
    State state = State::Released;
    glm::vec4 tint{0.2f, 0.6f, 1.0f, 1.0f};
    engine::EventHook OnButtonPress;
    glm::vec4 pressed{1.0f}, released{1.0f};  // derived from tint
    engine::TweenHandle tween;
    // Screen pixels relative to the screen centre; empty until built 0.1 s after the start.
    engine::CanvasRect hitBox;

    std::string text() const;
    void text(const std::string& value);

    void Press();
    void Release(bool intentionally);
    void Show();
    void Hide();
    // Takes touches at once, at full size, with its hit box built now: for menus that open
    // while the game clock is held and no pop-in or delayed task would run.
    void Arm();
    // Recomputes `released` and `pressed` from `tint` and paints the face and base.
    void UpdateColors();

    // The hit box of `rect`: its centre in the interface root's space (the canvas root when
    // there is none) and its size, both in screen pixels.
    static engine::CanvasRect HitBoxOf(const engine::RectTransform& rect);
    // The touch point relative to the screen centre.
    static glm::vec2 TouchFromCentre();
    // "(x:-90.00, y:-40.00, width:180.00, height:80.00)"
    static std::string Describe(const engine::CanvasRect& r);

protected:
    void onStart() override;
    void onEnable() override { UpdateColors(); }
    void onDisable() override { UpdateColors(); }
    void onUpdate() override;
};

} // namespace game
