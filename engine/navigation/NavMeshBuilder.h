#pragma once
// Recast's pipeline from world geometry to one tile of Detour navigation data. Knows nothing of
// objects or components: NavSurface gathers the geometry, NavigationSystem installs the data.
#include <memory>
#include <string>

#include "engine/navigation/NavGeometry.h"

namespace engine {

class NavMeshBuilder {
public:
    struct Settings {
        float agentRadius = 0.3f;
        float agentHeight = 1.0f;
        float agentMaxClimb = 0.3f;
        float agentMaxSlope = 45.0f;  // degrees
        float cellSize = 0.2f;
        float cellHeight = 0.1f;
    };

    // Detour tile data (allocated by Detour; the navigation mesh that takes it frees it).
    struct Result {
        std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, nullptr};
        int size = 0;
        int polygons = 0;
        int cellsX = 0, cellsZ = 0;  // the voxel grid the build ran on
        float agentRadius = 0.0f, agentHeight = 0.0f, cellSize = 0.0f;  // as built
        std::string error;           // empty on success
        bool ok() const { return data != nullptr; }
    };

    // Above this many cells a side the grid (and its memory) is refused rather than built.
    static constexpr int kMaxCellsPerSide = 2048;

    static Result build(const NavGeometry& geometry, const Settings& settings);
};

} // namespace engine
