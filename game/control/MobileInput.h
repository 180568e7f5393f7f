#pragma once
// The one touch state every touch-driven reader shares (input sources, tap areas, buttons).
// It lives class-wide; the MobileInput components only keep it up to date, once a frame,
// from engine::InputState::global(). Screen points are pixels, x right, y up.
#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class DisabledInput;

class MobileInput : public engine::Component {
    ENGINE_COMPONENT(MobileInput)
public:
    // Fraction of the gap to the touch point that the chasing point closes each frame.
    float movementDecay = 0.8f;  // 0..1
    // Always read the touches, never the mouse.
    bool forceDeviceScreen = false;

    // The first MobileInput created (a destroyed one reads as absent and gives way).
    static engine::Ref<MobileInput> main;
    // A zero source on main's object, for kings that should stand still.
    static engine::Ref<DisabledInput> disabled;

    static glm::vec2 displacement() { return _pos - _anchor; }
    static glm::vec2 Displacement() { return displacement(); }
    static glm::vec2 movement() { return _pos - _rel; }
    static glm::vec2 Movement() { return movement(); }
    static bool touching() { return _touching; }
    static bool moving() { return _moving; }
    static bool touchDown() { return _touchDown; }
    static bool touchUp() { return _touchUp; }
    static glm::vec2 touchPoint() { return _pos; }
    static glm::vec2 anchorPoint() { return _anchor; }
    static glm::vec2 relativePoint() { return _rel; }
    static glm::vec2 screenSize() { return _screen; }
    static float touchTime() { return _timer; }

    // The touch handler: first touch only.
    void DeviceHandler(float movementDecay);
    // The same state from the primary mouse button.
    void EditorHandler(float movementDecay);

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    static void UpdateValues(bool touching, bool moving, bool touchDown, bool touchUp, glm::vec2 pos,
                             glm::vec2 anchor);
    static void Chase(float movementDecay);

    static bool _touchDown;
    static bool _touchUp;
    static bool _touching;
    static bool _moving;
    static glm::vec2 _anchor;
    static glm::vec2 _rel;
    static glm::vec2 _pos;
    static glm::vec2 _dpos;
    // The headless screen until a MobileInput starts, so readers never divide by zero.
    static glm::vec2 _screen;
    static float _timer;
};

} // namespace game
