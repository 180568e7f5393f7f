#pragma once
// Colour channel and HSV edits. Colours are glm::vec4 (r, g, b, a), floats in 0 to 1 with
// values above 1 allowed (HDR tints); the renderer and the tweens use the same type.
// Hue, saturation and value are each in 0 to 1; hue 0 is red.
#include <glm/vec4.hpp>

namespace game::ColorExtensions {

// c with one channel replaced.
glm::vec4 R(glm::vec4 c, float r);
glm::vec4 G(glm::vec4 c, float g);
glm::vec4 B(glm::vec4 c, float b);
glm::vec4 A(glm::vec4 c, float a);

// Hue, saturation and value of c's RGB.
float H(glm::vec4 c);
float S(glm::vec4 c);
float V(glm::vec4 c);

// c through HSV with one component replaced and back to RGB. The value is not clamped,
// so V(red, 2) is (2, 0, 0); the result is always opaque (alpha 1). A hue outside 0 to 1
// wraps around.
glm::vec4 H(glm::vec4 c, float h);
glm::vec4 S(glm::vec4 c, float s);
glm::vec4 V(glm::vec4 c, float v);

} // namespace game::ColorExtensions
