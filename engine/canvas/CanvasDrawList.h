#pragma once
// What canvases ask to be drawn, in target pixels with y up, in drawing order: the plain data
// the GL canvas pass turns into draw calls, and what tests read without any GL.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class CanvasDrawList {
public:
    enum class Kind { Rect, Circle, Text };
    struct Item {
        Kind kind = Kind::Rect;
        glm::vec2 min{0.0f}, max{0.0f};  // shapes: the box; text: min is the line's top left
        glm::vec4 color{1.0f};
        float radius = 0.0f;             // rounded corners of a rect, in pixels
        float fontSize = 0.0f;           // text: pixel height
        bool bold = false;
        bool outline = false;            // text: one of the copies that draw its outline
        std::string text;                // one line, UTF-8
    };

    std::vector<Item> items;

    void rect(glm::vec2 min, glm::vec2 max, glm::vec4 color, float radius);
    void circle(glm::vec2 min, glm::vec2 max, glm::vec4 color);
    void text(glm::vec2 topLeft, float fontSize, bool bold, glm::vec4 color, std::string line, bool outline = false);
    // The texts drawn, in order, outline copies left out (for tests and tools).
    std::vector<std::string> texts() const;
};

} // namespace engine
