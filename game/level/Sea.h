#pragma once
// The sea around the island: a flat surface at sea level whose tint deepens away from the
// shore, drawn with moving waves and foam. Built once the island's outline is known.
#include <glm/vec4.hpp>

#include "engine/runtime/Component.h"

namespace game {

class Sea : public engine::Component {
    ENGINE_COMPONENT(Sea)
public:
    glm::vec4 shallow{0.36f, 0.78f, 0.85f, 1.0f};  // at the shore
    glm::vec4 deep{0.24f, 0.56f, 0.78f, 1.0f};     // from `reach` out; the camera's clear colour beyond
    float reach = 18.0f;                           // world units from the shore to the deep tint
    float level = -0.6f;                           // height of the surface
    float extent = 400.0f;                         // half the side of the whole surface
    int resolution = 256;                          // texels a side of the shore-distance picture

    bool built() const { return built_; }

protected:
    void onUpdate() override;

private:
    bool Build();
    bool built_ = false;
};

} // namespace game
