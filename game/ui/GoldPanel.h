#pragma once
// The gold counter: closes a quarter of the gap to the purse plus one each frame, snaps once
// 5 or less remain, and trembles while it counts.
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasText;
class RectTransform;
} // namespace engine

namespace game {

class GoldPanel : public engine::Component {
    ENGINE_COMPONENT(GoldPanel)
public:
    engine::Ref<engine::RectTransform> rectTransform;  // its own when not set
    engine::Ref<engine::CanvasText> goldLabel;
    int32_t gold = 0;       // the amount shown
    glm::vec2 initPos{0.0f};

    // The next amount shown on the way from `shown` to `purse`.
    static int32_t Step(int32_t shown, int32_t purse);

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
