#pragma once
// The land of one kingdom: its polygon, boundary ring and area, its slab, trigger surface and
// walls. Grows with Join, shrinks with Subtract, and broadcasts "Territory.Update" after every
// change; a kingdom whose land falls below one square unit is destroyed.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Ref.h"
#include "game/core/TimedBool.h"
#include "game/geometry/Loop.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/Unit.h"

namespace game {

class MeshBuilder;
class WallBuilder;
class Spawner;

class Territory : public Unit {
    ENGINE_COMPONENT(Territory)
public:
    engine::Ref<Spawner> spawner;
    float autoSpawnProbability = 0.0f;
    float autoSpawnDuration = 5.0f;
    engine::Ref<MeshBuilder> meshBuilder;
    engine::Ref<WallBuilder> wallBuilder;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    bool isRuntimeMutable = true;

    // The land; polygon, bounds and area always describe the same land, or all are empty.
    const Polygon& polygon() const { return polygon_; }
    const std::optional<Loop<glm::vec3>>& bounds() const { return bounds_; }
    float area() const { return area_; }
    TimedBool holdSpawning{0.0f, false};

    void Setup(Kingdom* k) override;
    virtual void InitializeArea();
    void UpdateBounds(std::span<const glm::vec3> newBounds, const std::string* name = nullptr);
    void UpdateBounds();  // empties the land
    void Join(std::span<const glm::vec3> path, float multiplier);
    void Join(const Polygon& poly, float multiplier);
    void Subtract(const Polygon& diff);

protected:
    void onUpdate() override;

private:
    Polygon polygon_;
    std::optional<Loop<glm::vec3>> bounds_;
    float area_ = 0.0f;
};

} // namespace game
