#pragma once
// The start screen: the start button over an overlay, and one upgrade panel per entry of the
// player's upgrades store, stacked in `item`.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasImage;
class RectTransform;
class SceneObject;
} // namespace engine

namespace game {

class TapButton;

class StartScreen : public engine::Component {
    ENGINE_COMPONENT(StartScreen)
public:
    engine::Ref<TapButton> button;
    engine::Ref<engine::CanvasImage> overlay;
    engine::Ref<engine::RectTransform> item;
    engine::Ref<engine::SceneObject> upgradeTemplate;  // carries an UpgradePanel

    // Visible as laid out: nothing to do.
    void Show() {}
    // Folds the button and the panels away and fades the overlay; the screen's object goes
    // inactive once the fade ends. Calling it again restarts the same tweens.
    void Hide();

protected:
    void onStart() override;
};

} // namespace game
