#pragma once
// The interface root of a level: the level label, the progress bar, the start and end screens
// and the handlers level data wires to the start and end controls. It is the level's
// presenter (LevelPresenter) while it lives.
#include <string_view>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/flow/LevelPresenter.h"

namespace engine {
class CanvasImage;
class CanvasText;
class RectTransform;
} // namespace engine

namespace game {

class StartScreen;
class EndScreen;

class UI : public engine::Component, public LevelPresenter {
    ENGINE_COMPONENT(UI)
public:
    // The current root: the latest one created that still exists.
    static UI* appearance();

    engine::Ref<engine::CanvasText> levelLabel;
    engine::Ref<engine::CanvasImage> progressFill;
    engine::Ref<StartScreen> starter;
    engine::Ref<EndScreen> end;
    engine::Ref<engine::RectTransform> rectTransform;  // the root's own, taken at creation
    bool showButton = true;

    // "LEVEL " + number.
    void level(int number);
    // Moves the bar a tenth of the way to value (clamped to 0..1).
    void progress(float value);

    // The start control: in Started only, hides the start screen and starts play.
    void OnStartButtonPressed();
    // The end control: outside Playing, opens the stored level.
    void OnEndButtonPressed();

    // LevelPresenter.
    void ShowLevelNumber(int number) override { level(number); }
    void ShowStartScreen() override;
    void HideStartScreen() override;
    void ShowEndScreen(std::string_view header, std::string_view button, glm::vec4 colour) override;
    void ShowEndDetail(std::string_view text) override;
    // Presses the start screen's button as a finger would (press, then release inside);
    // without a start button, calls OnStartButtonPressed directly.
    void StartTapped() override;

protected:
    void onCreate() override;
    void onDestroy() override;

private:
    static engine::Ref<UI> _appearance;
};

} // namespace game
