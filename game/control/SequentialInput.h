#pragma once
// A scripted list of directions, each held for a time, advanced on physics steps. A
// command's time only runs while the output points along it (alignment above 0.99), so
// the output first turns to a command and then holds it for its duration. When the list
// is empty the source switches itself off; its last output stays readable.
#include <vector>

#include <glm/vec3.hpp>

#include "game/control/InputManager.h"

namespace game {

class SequentialInput : public InputManager {
    ENGINE_COMPONENT(SequentialInput)
public:
    struct Command {
        glm::vec3 direction{0.0f};  // x and y are the wished dx, dy
        float duration = 0.0f;      // seconds, once the output points along direction
        // How fast (fraction per second) the output turns towards a direction it does not
        // yet point along; without it such a command would never begin.
        float acceleration = 10.0f;
    };

    std::vector<Command> commands;
    float dot = 0.0f;   // last alignment of the output with the current command
    float t = 0.0f;     // seconds spent on the current command
    Command current;
    glm::vec3 ndir{0.0f};  // the output

    float dx() const override { return ndir.x; }
    float dy() const override { return ndir.y; }
    bool action() const override { return false; }

protected:
    void onStart() override;
    void onFixedUpdate() override;
};

} // namespace game
