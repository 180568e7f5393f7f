#pragma once
// Placeholder until the navigation surface lands: no surface, so agents never have a path.
#include <glm/vec3.hpp>

#include "engine/runtime/World.h"

namespace engine {

class NavigationSystem : public WorldSystem {
public:
    static NavigationSystem& of(World& world);
    void setPathfindingBudget(int iterationsPerFrame) { budget_ = iterationsPerFrame; }
    int pathfindingBudget() const { return budget_; }
    bool hasSurface() const { return false; }
    bool closestPoint(glm::vec3, glm::vec3&, glm::vec3 = {2, 4, 2}) const { return false; }

private:
    int budget_ = 100;
};

} // namespace engine
