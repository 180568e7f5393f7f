#pragma once
// What the level asks of the interface: the HUD's level label, the start screen and the end
// screen. The interface root implements it and registers itself while it lives; without one
// (headless levels, tests) the level simply skips these steps.
#include <string_view>

#include <glm/vec4.hpp>

namespace game {

class LevelPresenter {
public:
    virtual ~LevelPresenter();

    // The registered presenter, or null.
    static LevelPresenter* active();
    // The interface root registers itself when created and unregisters when destroyed.
    static void Register(LevelPresenter* presenter);
    static void Unregister(LevelPresenter* presenter);

    virtual void ShowLevelNumber(int number) = 0;
    virtual void ShowStartScreen() = 0;
    virtual void HideStartScreen() = 0;
    // `colour` is RGBA, each 0..1.
    virtual void ShowEndScreen(std::string_view header, std::string_view button, glm::vec4 colour) = 0;
    // A line under the end screen's header: why the level was lost, what it brought.
    virtual void ShowEndDetail(std::string_view text) { (void)text; }
    // The start control's handler: hides the start screen and starts play if the level
    // still shows it. Scripts press start through this.
    virtual void StartTapped() = 0;

private:
    static LevelPresenter* _active;
};

} // namespace game
