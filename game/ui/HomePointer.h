#pragma once
// Points the way home while play runs and the player's castle is off the screen: a badge at
// the screen's edge, on the line from the centre towards the castle, with an arrow that way.
// Hidden while the castle is in view. It lives on an object that stays active; `badge` is
// what shows.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasText;
class RectTransform;
} // namespace engine

namespace game {

class HomePointer : public engine::Component {
    ENGINE_COMPONENT(HomePointer)
public:
    engine::Ref<engine::RectTransform> badge;
    engine::Ref<engine::CanvasText> arrow;
    float margin = 110.0f;  // canvas units kept from the screen's edges

    // The arrow glyph of the nearest of eight ways for a screen direction (y up).
    static const char* ArrowFor(glm::vec2 direction);
    // Where on the inset screen a point seen at `p` (pixels, z the depth) is pointed at, in
    // the same pixels; false when it is in view and needs no pointer.
    static bool EdgePoint(glm::vec3 p, glm::vec2 screen, float inset, glm::vec2& out);

protected:
    void onUpdate() override;
};

} // namespace game
