#pragma once
// A two-colour bar comparing two areas (blue is the player's side), with marks at the fail
// and finish thresholds; crossing one fails or finishes the level. The margin narrows with
// the level number: max(0.6 - 0.05 x level, 0.1).
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasImage;
}

namespace game {

class AreaIndicator : public engine::Component {
    ENGINE_COMPONENT(AreaIndicator)
public:
    static AreaIndicator* main();

    engine::Ref<engine::CanvasImage> blue, red;
    float blueArea = 0.0f, redArea = 0.0f;
    engine::Ref<engine::CanvasImage> fail, finish;
    float width = 0.0f;
    float total = 0.0f;
    float diff = 0.55f;

    // In twentieths, so that the thresholds are the nearest floats to 0.275, 0.725, ... and
    // a share of exactly 0.275 meets its threshold.
    static int MarginTwentieths(int level);
    static float Margin(int level) { return float(MarginTwentieths(level)) / 20.0f; }
    // Blue shares at or below this fail the level; at or above FinishShare finish it.
    float FailShare() const { return float(margin_) / 40.0f; }
    float FinishShare() const { return float(40 - margin_) / 40.0f; }

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    void Ease();
    int margin_ = 11;
    static engine::Ref<AreaIndicator> _main;
};

} // namespace game
