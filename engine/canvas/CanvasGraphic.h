#pragma once
// Something a canvas draws in its rectangle: the common colour (alpha included) that tweens
// drive through colorRef / setColor.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/runtime/Component.h"

namespace engine {

class CanvasDrawList;
class RectTransform;

class CanvasGraphic : public Component {
public:
    glm::vec4 color{1.0f};

    RectTransform* rectTransform() const;
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }

    // Appends the drawing; `toTarget` maps a canvas point to target pixels, `pixelScale` is
    // target pixels per unit of this graphic's own space.
    struct Placement {
        glm::vec2 min, max;  // the rectangle in target pixels, y up
        float pixelScale;    // target pixels per own unit (vertical)
    };
    virtual void paint(const Placement& where, CanvasDrawList& out) const = 0;
};

} // namespace engine
