#pragma once
// A kingdom's colour scheme, shared by every object that shows the kingdom. Lives on an
// object of its own (a resource or template).
#include <string>

#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace game {

class KingdomConfig : public engine::Component {
    ENGINE_COMPONENT(KingdomConfig)
public:
    // Level data gives the colours; the shared materials are made from them once.
    glm::vec4 colorTint{1.0f};
    glm::vec4 areaTint{1.0f};
    glm::vec4 lineTint{1.0f};
    glm::vec4 trailTint{1.0f};
    std::string symbol;  // name of the flag symbol
    std::string displayName;  // the kingdom's name; empty: this object's name

    const engine::MaterialPtr& color();
    const engine::MaterialPtr& area();
    const engine::MaterialPtr& line();
    const engine::MaterialPtr& trail();

private:
    engine::MaterialPtr color_, area_, line_, trail_;
};

} // namespace game
