#pragma once
// What a king's mover reads: a wish to move on the ground plane and a one-frame action.
// Every input source derives from this. Reading never changes a source; each source
// recomputes its values in its own per-frame (or physics-step) work.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"

namespace game {

class InputManager : public engine::Component {
public:
    // The wish along world X.
    virtual float dx() const = 0;
    // The wish along world Z (upward on the screen).
    virtual float dy() const = 0;
    // True during the one frame in which the source's action happens.
    virtual bool action() const = 0;

    // (dx, 0, dy). Its length is the strength of the push, its direction the heading.
    glm::vec3 velocity() const { return {dx(), 0.0f, dy()}; }

    // Turns a's direction towards b's by the fraction t of the angle between them, with the
    // length blended linearly; a plain linear blend when either is (nearly) zero. Exactly
    // opposite vectors turn counter-clockwise.
    static glm::vec2 Slerp(glm::vec2 a, glm::vec2 b, float t);
};

} // namespace game
