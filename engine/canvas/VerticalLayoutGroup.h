#pragma once
// Stacks the active child rectangles top down, in sibling order: each child is anchored to
// the top, placed below the previous one with `spacing` between, and (with controlWidth)
// stretched to the inner width. With useChildScale a child's vertical scale counts, so a row
// folding to scale 0 closes its gap. With fitHeight the group's own height follows.
//
// Arranges every late frame; ForceUpdate arranges at once (after adding children, before
// reading their rectangles in the same frame).
#include <glm/vec4.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class VerticalLayoutGroup : public Component {
    ENGINE_COMPONENT(VerticalLayoutGroup)
public:
    enum class Align { Start, Center, End };  // children's horizontal place without controlWidth

    glm::vec4 padding{0.0f};  // left, right, top, bottom
    float spacing = 0.0f;
    Align childAlignment = Align::Center;
    bool controlWidth = true;
    bool useChildScale = true;
    bool fitHeight = false;

    void ForceUpdate();

protected:
    void onLateUpdate() override { ForceUpdate(); }
};

} // namespace engine
