#pragma once
// One kingdom's row in the ranking: rank, name, share of the island and flag. Folds away
// when its kingdom is destroyed, and is no longer rewritten or moved after that.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasText;
}

namespace game {

class Flag;
class Kingdom;

class RankingElement : public engine::Component {
    ENGINE_COMPONENT(RankingElement)
public:
    engine::Ref<Kingdom> kingdom;
    engine::Ref<engine::CanvasText> rank, label, score;
    engine::Ref<Flag> flag;

    // The kingdom's share of the island (scaled by 1.02), clamped to 0..1; 0 without land.
    float Percentage() const;

    void Setup(int r, Kingdom* k);
    void PerformUpdate(int r);

protected:
    void onDestroy() override;

private:
    void OnKingdomDestroy(engine::Component* source);
    bool subscribed_ = false;
};

} // namespace game
