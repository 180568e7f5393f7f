#pragma once
// Everything the GL back end needs to draw one frame, gathered from the world without GL.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/DrawItem.h"
#include "engine/render/RenderView.h"

namespace engine {

struct RenderFrame {
    struct Light {
        glm::vec3 direction{0.3f, -1.0f, 0.4f};  // unit, from the sun towards the ground
        glm::vec3 color{0.0f};                   // colour times intensity; zero: no sun
        glm::vec3 skyAmbient{0.6f};              // light from above
        glm::vec3 groundAmbient{0.35f};          // light from below
        bool shadows = false;
        float shadowStrength = 0.0f;
        float shadowDistance = 60.0f;
    };

    float time = 0.0f;       // the game clock, for surfaces that move by themselves
    bool hasCamera = false;  // without a camera nothing is drawn, the picture is cleared black
    RenderView view;
    Light light;
    std::vector<DrawItem> items;
};

} // namespace engine
