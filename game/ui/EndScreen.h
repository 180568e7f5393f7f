#pragma once
// The end screen: the header pops in at 0.3 s, the statistics unfold from 1.05 s, the button
// pops in from 2 s (and takes touches once its pop-in ends at 2.75 s). A detail line under the
// header says why the level was lost or what it brought.
#include <string>

#include <glm/vec4.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class CanvasImage;
class CanvasText;
} // namespace engine

namespace game {

class StatsPanel;
class TapButton;

class EndScreen : public engine::Component {
    ENGINE_COMPONENT(EndScreen)
public:
    engine::Ref<engine::CanvasText> message;
    engine::Ref<TapButton> button;
    engine::Ref<engine::CanvasImage> overlay;
    engine::Ref<StatsPanel> stats;
    engine::Ref<engine::CanvasText> detail;  // optional: a line under the header

    void ShowDetail(const std::string& text);
    void Show(const std::string& header, const std::string& btn, glm::vec4 c);
    void Hide();
};

} // namespace game
