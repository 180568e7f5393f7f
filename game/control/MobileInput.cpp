/*
 * Turns the mouse or the first touch into shared pointer flags, points and a timer, once per
 * frame. onUpdate picks one handler for the frame. That handler writes the class-wide state and
 * ends in Chase, which moves _rel towards the new _pos, so the position must be stored first.
 * Readers get a drag as _pos minus _anchor and a fading motion as _pos minus _rel.
 */
#include "game/control/MobileInput.h"

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/input/InputState.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/control/DisabledInput.h"
#include "game/core/MathExtensions.h"

namespace game {

ENGINE_REGISTER_COMPONENT(MobileInput, [](engine::FieldTable<MobileInput>& t) {
    t.field("movementDecay", &MobileInput::movementDecay).range(0, 1);
    t.field("forceDeviceScreen", &MobileInput::forceDeviceScreen);
});

engine::Ref<MobileInput> MobileInput::main;
engine::Ref<DisabledInput> MobileInput::disabled;
bool MobileInput::_touchDown = false;
bool MobileInput::_touchUp = false;
bool MobileInput::_touching = false;
bool MobileInput::_moving = false;
glm::vec2 MobileInput::_anchor{540.0f, 960.0f};
glm::vec2 MobileInput::_rel{540.0f, 960.0f};
glm::vec2 MobileInput::_pos{540.0f, 960.0f};
// Where the mouse button went down; the touch path does not use it.
glm::vec2 MobileInput::_dpos{540.0f, 960.0f};
glm::vec2 MobileInput::_screen{1080.0f, 1920.0f};
float MobileInput::_timer = 0.0f;

void MobileInput::onCreate() {
    // A later component leaves main and its DisabledInput in place, but its own onUpdate still
    // writes the shared state.
    if (main) return;
    main = this;
    disabled = object().addComponent<DisabledInput>();
}

void MobileInput::onStart() {
    const engine::InputState& input = engine::InputState::global();
    _screen = {float(input.screenWidth()), float(input.screenHeight())};
    // With all points equal, displacement and movement read zero until the first press.
    _pos = _dpos = _anchor = _rel = _screen * 0.5f;
    _timer = 0.0f;
}

void MobileInput::onUpdate() {
    // A desktop without touches steers with the mouse; a touch on the screen always wins.
    const engine::InputState& input = engine::InputState::global();
    // The release frame counts as mouse use too, or DeviceHandler would clear _touchUp before
    // readers could see it.
    const bool mouseActive = input.mouseHeld() || input.mousePressed() || input.mouseReleased();
    if (!forceDeviceScreen && input.touchCount() == 0 && mouseActive)
        EditorHandler(movementDecay);
    else
        DeviceHandler(movementDecay);
}

void MobileInput::UpdateValues(bool touching, bool moving, bool touchDown, bool touchUp, glm::vec2 pos,
                               glm::vec2 anchor) {
    _touching = touching;
    _moving = moving;
    _touchDown = touchDown;
    _touchUp = touchUp;
    _pos = pos;
    _anchor = anchor;
}

void MobileInput::Chase(float movementDecay) {
    // The share is per frame, not per second: at 0.8 a gap of 100 pixels shrinks to 20, then 4.
    // The clamp keeps _rel from overshooting _pos.
    _rel += (_pos - _rel) * MathExtensions::Clamp(movementDecay, 0.0f, 1.0f);
}

void MobileInput::DeviceHandler(float movementDecay) {
    using Phase = engine::InputState::TouchPhase;
    const engine::InputState& input = engine::InputState::global();
    if (input.touchCount() == 0) {
        // The flags drop but the points stay, so touchPoint still gives the last position.
        UpdateValues(false, false, false, false, _pos, _anchor);
    } else {
        const engine::InputState::Touch& touch = input.touch(0);
        const glm::vec2 point = touch.position;
        switch (touch.phase) {
        case Phase::Began:
            _timer = 0.0f;
            // The chasing point starts under the finger, otherwise movement would begin with a
            // jump from the previous touch.
            _rel = point;
            UpdateValues(true, false, true, false, point, point);
            break;
        case Phase::Moved: UpdateValues(true, true, false, false, point, _anchor); break;
        case Phase::Stationary: UpdateValues(true, false, false, false, point, _anchor); break;
        // Anchoring at the lift point brings displacement back to zero; a cancelled touch does the
        // same without reporting touchUp.
        case Phase::Ended: UpdateValues(false, false, false, true, point, point); break;
        case Phase::Cancelled: UpdateValues(false, false, false, false, point, point); break;
        }
        _timer += world().time().deltaTime;
    }
    Chase(movementDecay);
}

void MobileInput::EditorHandler(float movementDecay) {
    const engine::InputState& input = engine::InputState::global();
    _touchDown = input.mousePressed();
    _touchUp = input.mouseReleased();
    if (input.mousePressed()) {
        _timer = 0.0f;
        _anchor = input.mousePosition();
        _pos = _dpos = _rel = _anchor;
        _moving = false;
    }
    if (input.mouseHeld()) {
        _touching = true;
        _pos = input.mousePosition();
        _timer += world().time().deltaTime;
        const glm::vec2 d = _pos - _dpos;
        // Measured from the press point, not from the last frame: a mouse held still more than
        // about 0.32 pixels away still counts as moving.
        _moving = glm::dot(d, d) > 0.1f;
    } else {
        _touching = false;
        _moving = false;
        _anchor = _pos;
    }
    Chase(movementDecay);
}

} // namespace game
