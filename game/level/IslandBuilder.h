#pragma once
// Turns the island's shape objects (children of its territory's object) into the territory's
// one outline: overlapping additive shapes are merged, the largest landmass kept, subtractive
// shapes cut out, then the land is optionally grown. The shapes are hidden afterwards.
#include <optional>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/geometry/PolygonHelper.h"

namespace engine {
class MeshHolder;
}

namespace game {

class Territory;

class IslandBuilder : public engine::Component {
    ENGINE_COMPONENT(IslandBuilder)
public:
    engine::Ref<Territory> territory;  // receives the outline; its object holds the shapes
    float offset = 0.0f;               // 0..5: grow the land by this after the subtractions
    float additiveInset = 0.0f;        // 0..5: grow by this, then take the merged additive land away
    bool autoBuild = false;            // build when created

    void Build();
    // The shape's mesh vertices in the world (the shape's own scale, rotation and position),
    // on the ground plane. None when the holder has no mesh.
    static std::optional<Polygon> PolygonInWorldSpace(const engine::MeshHolder& meshFilter);

protected:
    void onCreate() override;
};

} // namespace game
