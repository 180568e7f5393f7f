#pragma once
// A text in its rectangle, in DejaVu Sans (regular or bold). Lines break at '\n' only; with
// bestFit the size shrinks (down to minFontSize) until every line fits the rectangle, so a
// long number never runs out of its panel. An outline keeps it readable over the scene.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/canvas/CanvasGraphic.h"

namespace engine {

class CanvasText : public CanvasGraphic {
    ENGINE_COMPONENT(CanvasText)
public:
    enum class Align { Start, Center, End };  // left / bottom, centre, right / top

    std::string text;
    float fontSize = 60.0f;  // own units
    bool bold = false;
    Align horizontal = Align::Center;
    Align vertical = Align::Center;
    bool bestFit = true;
    float minFontSize = 10.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;  // own units

    // The size the text is drawn at in a rectangle of `box` own units.
    float fittedSize(glm::vec2 box) const;

    void paint(const Placement& where, CanvasDrawList& out) const override;
};

} // namespace engine
