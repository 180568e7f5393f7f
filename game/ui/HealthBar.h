#pragma once
// A bar over a unit showing health / maxHealth: it grows with the logarithm of the maximum
// health (0.5 wide at 1, 2 wide from e^6 on, height a 4.8th of the width up to 0.5). Shown
// only while the level plays.
#include <glm/vec2.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasImage;
class RectTransform;
} // namespace engine

namespace game {

class Unit;

class HealthBar : public engine::Component {
    ENGINE_COMPONENT(HealthBar)
public:
    engine::Ref<Unit> unit;  // when not set, the nearest unit above the bar
    engine::Ref<engine::CanvasImage> fill;
    engine::Ref<engine::RectTransform> rectTransform;  // its own

    // The bar's size for a maximum health (zero for none or a non-positive one).
    static glm::vec2 SizeFor(float maxHealth);
    // health / maxHealth in 0..1 (0 without a unit or a maximum).
    float Ratio() const;
    // Recomputes size and fill; the king's leveller calls it after changing maxHealth.
    void Refresh();

    void Show(engine::Component* source = nullptr);
    void Hide(engine::Component* source = nullptr);

protected:
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    bool subscribed_ = false;
};

} // namespace game
