#pragma once
// What the world's navigation surface is built from, and with which settings.
//
// build() gathers the geometry of active objects on `layerMask` that do not move (nothing
// under a rigid body counts):
// - visible meshes (MeshHolder) and solid mesh colliders: walkable wherever a triangle faces up
//   (Recast's winding, the same as the renderer's front faces) within `agentMaxSlope`;
// - solid box colliders: obstacles only. Their faces block and the floor inside their
//   footprint is removed, so a building's roof and the pocket inside it are never walkable.
// Triggers are not solid and count for nothing.
//
// Defaults suit islands 20 to 60 units across walked by agents of radius 0.3: a cell of 0.2
// keeps the shore within 0.2 of the slab's edge and makes a 60-unit island 300 x 300 cells,
// built in well under 0.1 s (0.15 doubles that for no gain an agent would notice); the
// radius rounds up to two cells, so agents keep 0.4 off walls, which bodies of radius 0.3 want
// anyway. A cell height of 0.1 makes the climb 3 cells and the height 10, and keeps a
// floor raised 0.05 above the island on the same surface.
#include <cstdint>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/runtime/Component.h"

namespace engine {

class NavSurface : public Component {
    ENGINE_COMPONENT(NavSurface)
public:
    uint32_t layerMask = 0xffffffffu;  // bit n: objects on layer n count
    float agentRadius = 0.3f;
    float agentHeight = 1.0f;
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    // Builds from the scene as it is now and installs the result as the world's surface (paths
    // are planned again on it). Logs and returns false on failure, keeping any previous surface.
    bool build();
    // The world's surface is this component's last build.
    bool built() const;

    // The geometry build() would use, and the settings it builds with.
    NavGeometry gather() const;
    NavMeshBuilder::Settings settings() const;

protected:
    // The surface goes with the component that built it.
    void onDestroy() override;
};

} // namespace engine
