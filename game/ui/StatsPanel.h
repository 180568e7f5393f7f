#pragma once
// The end screen's numbers: land gained (square feet), soldiers enlisted, kills and losses.
// Folded flat until shown.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasText;
}

namespace game {

class StatsPanel : public engine::Component {
    ENGINE_COMPONENT(StatsPanel)
public:
    engine::Ref<engine::CanvasText> area, draft, kills, casualities;

    // Fills the texts from the profile's statistics and unfolds after `delay` seconds.
    void Show(float delay);

protected:
    void onStart() override;
};

} // namespace game
