#pragma once
// A touch area: a touch that begins inside its hit box taps it (no release needed). With
// `once` it taps a single time.
#include "engine/assets/EventHook.h"
#include "engine/canvas/CanvasRect.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class Canvas;
class RectTransform;
} // namespace engine

namespace game {

class TapArea : public engine::Component {
    ENGINE_COMPONENT(TapArea)
public:
    bool once = false;
    engine::Ref<engine::Canvas> canvas;                // for its scale factor; the rectangle's own when not set
    engine::Ref<engine::RectTransform> rectTransform;  // its own when not set
    engine::EventHook OnTap;
    engine::CanvasRect hitBox;  // screen pixels relative to the screen centre; built 0.1 s after the start

    void Tap();

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
