/*
 * Links the level flow to the interface: it registers as the presenter on creation, passes show
 * and hide requests to the screens, and hands the start and end controls back to the current
 * level. Each handler checks the level's state first, so a tap at the wrong moment does nothing.
 * Screens and labels are optional, and a missing one is skipped.
 */
#include "game/ui/UI.h"

#include <algorithm>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"
#include "game/flow/Level.h"
#include "game/ui/EndScreen.h"
#include "game/ui/StartScreen.h"
#include "game/ui/TapButton.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UI, [](engine::FieldTable<UI>& t) {
    t.ref("levelLabel", &UI::levelLabel);
    t.ref("progressFill", &UI::progressFill);
    t.ref("starter", &UI::starter);
    t.ref("end", &UI::end);
    t.field("showButton", &UI::showButton);
    t.action("OnStartButtonPressed", &UI::OnStartButtonPressed);
    t.action("OnEndButtonPressed", &UI::OnEndButtonPressed);
});

engine::Ref<UI> UI::_appearance;

UI* UI::appearance() { return _appearance.get(); }

void UI::onCreate() {
    _appearance = this;
    // Hidden before the root registers as presenter, so that an end screen requested through it is
    // not switched off again here.
    if (end) end->object().setActive(false);
    rectTransform = getComponent<engine::RectTransform>();
    LevelPresenter::Register(this);
}

void UI::onDestroy() { LevelPresenter::Unregister(this); }

void UI::level(int number) {
    if (levelLabel) levelLabel->text = "LEVEL " + std::to_string(number);
}

void UI::progress(float value) {
    if (!progressFill) return;
    // Each call closes a tenth of the remaining gap, so the bar needs repeated calls: from 0
    // towards 1 it goes 0.1, 0.19, 0.271.
    progressFill->fillAmount += (std::clamp(value, 0.0f, 1.0f) - progressFill->fillAmount) * 0.1f;
}

void UI::OnStartButtonPressed() {
    Level* l = Level::current();
    if (!l || !l->isStarted()) return;
    if (starter) starter->Hide();
    l->StartPlaying();
}

void UI::OnEndButtonPressed() {
    Level* l = Level::current();
    if (!l || l->isPlaying()) return;
    l->Reload();
}

void UI::ShowStartScreen() {
    if (starter) starter->Show();
}

void UI::HideStartScreen() {
    if (starter) starter->Hide();
}

void UI::ShowEndScreen(std::string_view header, std::string_view button, glm::vec4 colour) {
    if (end) end->Show(std::string(header), std::string(button), colour);
}

void UI::ShowEndDetail(std::string_view text) {
    if (end) end->ShowDetail(std::string(text));
}

void UI::StartTapped() {
    TapButton* b = starter ? starter->button.get() : nullptr;
    // A button with nothing on its hook would swallow the tap, so that case also calls the handler
    // directly.
    if (!b || b->OnButtonPress.empty()) {
        OnStartButtonPressed();
        return;
    }
    // Press must come first: Release fires the event only from the Pressed state.
    b->Press();
    b->Release(true);
}

} // namespace game
