#pragma once
// A headless run's script: {"steps": [...]}, run in order. Times are whole frames of 1/60 s.
//   {"start": true}                                  press start
//   {"wait": S}                                      let S seconds pass
//   {"steer": [DX, DZ], "seconds": S}                the player's king wishes (DX, DZ), then 0
//   {"touch": "down" | "move" | "up", "at": [X, Y]}  a finger (screen pixels, origin bottom left)
//   {"touch": "move", "to": [X, Y], "seconds": S}    the finger slides there over S seconds
//   {"tap": [X, Y]}                                  down, then up on the next frame
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace game {

class SimScript {
public:
    enum class Kind { Start, Wait, Steer, TouchDown, TouchMove, TouchUp, TouchSlide, Tap };

    struct Step {
        Kind kind = Kind::Start;
        glm::vec2 value{0.0f};  // the wish, or the screen position
        int64_t frames = 0;     // how long the step lasts
    };

    std::vector<Step> steps;

    // Reads a script file; false with "file:line:column: problem" lines in `error`.
    bool load(const std::string& file, std::string& error);
    // Reads script text; `file` names it in problems.
    bool parse(std::string_view text, const std::string& file, std::string& error);
};

} // namespace game
