#pragma once
// Enlists soldiers on land. For now it only records what it was asked to spawn, so the
// territory's calls can be seen; the grid sampling and the soldiers themselves come with the
// army.
#include <vector>

#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/Unit.h"

namespace game {

class Spawner : public Unit {
    ENGINE_COMPONENT(Spawner)
public:
    struct Request {
        Polygon polygon;
        float gapModifier = 0.0f;  // the booster multiplier; narrows the grid by gapModifier / 15
        float probability = 0.0f;  // share of grid cells that get a soldier
    };

    float gap = 0.5f;                          // grid spacing before the modifier
    engine::Ref<engine::SceneObject> spawnUnit;  // the template copied at each kept cell
    std::vector<Request> requests;             // every SpawnOn call, in order

    void SpawnOn(const Polygon& poly, float gapModifier, float probability);
};

} // namespace game
