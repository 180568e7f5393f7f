#pragma once
// Lines the active child rectangles up left to right, in sibling order, `spacing` apart, each
// keeping its own size and centred on the group's height; the row as a whole is centred in
// the group. Arranges every late frame; ForceUpdate arranges at once.
#include "engine/runtime/Component.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
public:
    float spacing = 0.0f;

    void ForceUpdate();

protected:
    void onLateUpdate() override { ForceUpdate(); }
};

} // namespace engine
