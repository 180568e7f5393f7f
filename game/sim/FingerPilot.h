#pragma once
// A test player that plays with one finger, as a person would: four times a second it looks
// at the battle and drags the finger a short way towards where the king should head. It
// walks loops out of its land and back, runs across a rival's open trail near it, and runs
// home when a rival king comes near while it is out. It only touches the screen, through the same touch state the window feeds.
#include <cstdint>
#include <random>

#include <glm/vec2.hpp>

#include "game/sim/Sidestep.h"

namespace engine {
class InputState;
}

namespace game {

class FingerPilot {
public:
    static constexpr int reactEvery = 15;      // frames between looks: four a second at 60
    static constexpr float dragPixels = 220.0f;
    static constexpr int dragFrames = 5;       // a drag is spread over this many frames
    static constexpr float danger = 7.0f;      // world units: a rival king this near sends it home
    static constexpr float reach = 9.0f;       // world units: a rival's open trail this near is cut

    explicit FingerPilot(uint32_t seed) : random_(seed) {}

    // Feeds this frame's touches; call after the input frame began, before the world ticks.
    void frame(engine::InputState& input);

private:
    enum class Leg { Out, Side, Home };

    // Where the king should head now (a unit vector on the ground, x and z), or zero.
    glm::vec2 decide();
    // The same before the check for a wedged king.
    glm::vec2 plan();

    std::mt19937 random_;
    int64_t frame_ = 0;
    bool down_ = false;
    bool lift_ = false;          // the finger goes up this frame, down again at the centre next
    glm::vec2 finger_{0.0f};
    glm::vec2 drag_{0.0f};       // what is left of the current drag
    int dragLeft_ = 0;
    Leg leg_ = Leg::Home;
    float legTime_ = 0.0f;       // seconds on the current leg
    glm::vec2 out_{0.0f, 1.0f};  // the current loop's way out
    float turn_ = 1.0f;          // which way the loop bends: +1 left, -1 right
    float outTime_ = 1.0f, sideTime_ = 0.8f;
    Sidestep sidestep_;
};

} // namespace game
