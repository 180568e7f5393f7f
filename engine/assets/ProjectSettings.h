#pragma once
// Project data shared by every scene: layer names, which layers collide, and the known tags.
// Read from assets/project.json; the physics world takes its layers from here
// (PhysicsLayers::from).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonDocument;
class LoadReport;

struct ProjectSettings {
    static constexpr int kLayerCount = 32;

    // Layer 0 is "Default" and 2 "Ignore Raycast" unless project data names them otherwise.
    std::array<std::string, kLayerCount> layerNames{"Default", "", "Ignore Raycast"};
    // Bit b of collisionMasks[a]: layers a and b collide. Symmetric; all set by default.
    std::array<uint32_t, kLayerCount> collisionMasks;
    // "Untagged" is always a tag, listed or not.
    std::vector<std::string> tags{"Untagged"};

    ProjectSettings();

    int layerIndex(std::string_view name) const;  // -1 when no layer has that name
    bool layersCollide(int a, int b) const;
    bool hasTag(std::string_view tag) const;

    // Reads project.json: {"layers": {"7": "Area", ...}, "ignoreCollisions": [["Area",
    // "Area"], ...], "tags": ["Door", ...]}. Problems go to `report`; false if there were any.
    bool read(const JsonDocument& doc, const std::string& file, LoadReport& report);
};

} // namespace engine
