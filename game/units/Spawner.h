#pragma once
// Enlists units on land: a regular grid over a polygon's bounding box, a random share of the
// grid points inside the polygon, and one copy of the unit template at each, each after its
// own short delay. A booster's multiplier narrows the grid.
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/Unit.h"

namespace game {

class Spawner : public Unit {
    ENGINE_COMPONENT(Spawner)
public:
    // At most this many grid cells (so units) in one spawn: more than a claim of most of a
    // real level gives.
    static constexpr int kMaxSpawnCells = 4096;

    float gap = 0.5f;                            // grid spacing before the modifier
    engine::Ref<engine::SceneObject> spawnUnit;  // the template copied at each kept point

    void SpawnOn(const Polygon& poly, float gapModifier, float probability);
    // Ground-plane (Y = 0) points of the grid that fall inside `poly`, in loop order.
    std::vector<glm::vec3> GenerateSpawnPositions(const Polygon& poly, float gapModifier, float probability) const;
    void Spawn(const std::vector<glm::vec3>& positions);

    // Told of every SpawnOn call before it spawns; tools and tests watch the spawner with it.
    std::function<void(const Polygon& poly, float gapModifier, float probability)> observer;

private:
    void Create(const glm::vec3& position, const glm::quat& rotation);
};

} // namespace game
