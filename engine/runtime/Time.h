#pragma once
// The clocks of one world. During physics steps deltaTime reads the fixed step.
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.0f;        // this frame's step (the fixed step inside physics steps)
    float frameDeltaTime = 0.0f;   // this frame's step, also inside physics steps
    float unscaledDeltaTime = 0.0f;  // this frame's real step, before the world's time scale
    float fixedDeltaTime = 0.02f;
    float smoothDeltaTime = 0.0f;  // deltaTime smoothed over recent frames
    double time = 0.0;             // game clock: seconds since the world started
    double fixedTime = 0.0;        // game clock of the last physics step
    uint64_t frameCount = 0;       // frames begun so far
    bool inFixedStep = false;
};

} // namespace engine
