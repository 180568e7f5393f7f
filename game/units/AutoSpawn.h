#pragma once
// A building's steady spawner: the outline of a mesh, turned into a polygon once, and a wave
// of soldiers on it at a fixed period while the level is being played.
#include <optional>

#include <glm/vec3.hpp>

#include "engine/render/MeshHolder.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/core/TimedBool.h"
#include "game/geometry/Loop.h"
#include "game/geometry/PolygonHelper.h"

namespace game {

class Spawner;

class AutoSpawn : public engine::Component {
    ENGINE_COMPONENT(AutoSpawn)
public:
    engine::Ref<engine::MeshHolder> meshFilter;  // its mesh's vertices, in order, are the outline
    engine::Ref<Spawner> spawner;
    float autoSpawnProbability = 0.0f;  // share of grid points kept each wave; 0 or less: no waves
    float autoSpawnDuration = 5.0f;     // base period between waves
    TimedBool holdSpawning{0.0f, true};  // true while the next wave must wait

    const Polygon& polygon() const { return polygon_; }
    // The outline points the polygon was made from; none without a mesh.
    const std::optional<Loop<glm::vec3>>& bounds() const { return bounds_; }

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    Polygon polygon_;
    std::optional<Loop<glm::vec3>> bounds_;
};

} // namespace game
