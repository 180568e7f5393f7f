#pragma once
// Scatters decorative props over the island: one try per square unit of the island's bounding
// box, each with the same chance, so about 30 x density props land whatever the island's
// size, evenly spread and at least half a unit inside the shore.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class Territory;

class PropPlacer : public engine::Component {
    ENGINE_COMPONENT(PropPlacer)
public:
    static constexpr float kShoreMargin = 0.5f;  // how far inside the shore props stand
    static constexpr float kPropsPerDensity = 30.0f;

    std::vector<engine::Ref<engine::SceneObject>> props;  // the templates to choose from
    engine::Ref<Territory> area;  // the land to scatter on; the island once the placer starts
    float density = 0.2f;         // 0..1

    // World positions for props on `area`, each offset by the placer's own position.
    std::vector<glm::vec3> GenerateSpawnPositions();

protected:
    void onStart() override;
};

} // namespace game
