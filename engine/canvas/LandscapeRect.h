#pragma once
// Where a rectangle goes on a screen wider than tall: the anchors, position and size given
// here replace the rectangle's own (its portrait place, kept at creation) while the screen is
// landscape, and the portrait place comes back when it is not. Checked every frame, so a
// window turned or resized re-lays itself out.
#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class LandscapeRect : public Component {
    ENGINE_COMPONENT(LandscapeRect)
public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // Puts the rectangle in the place for the current screen.
    void Apply();

protected:
    void onCreate() override;
    void onUpdate() override { Apply(); }

private:
    glm::vec2 tallMin_{0.5f}, tallMax_{0.5f}, tallPosition_{0.0f}, tallSize_{100.0f};
    int applied_ = -1;  // 1 landscape, 0 portrait, -1 not yet
};

} // namespace engine
