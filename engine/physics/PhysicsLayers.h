#pragma once
// The 32 collision layers: a name per layer and a symmetric matrix of which layers meet.
// Set from project data; by default every layer meets every other, layer 0 is "Default" and
// layer 2 "Ignore Raycast" (see QueryFilter::kDefaultMask).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct ProjectSettings;

class PhysicsLayers {
public:
    static constexpr int kCount = 32;

    PhysicsLayers();
    // The names and matrix of project data.
    static PhysicsLayers from(const ProjectSettings& project);

    static bool validLayer(int layer) { return layer >= 0 && layer < kCount; }

    void setLayerName(int layer, std::string name);
    const std::string& layerName(int layer) const;   // empty for an unnamed or invalid layer
    int layerIndex(std::string_view name) const;      // -1 when no layer has that name

    // Bits of the named layers; names no layer carries add nothing.
    uint32_t layerMask(std::initializer_list<std::string_view> names) const;

    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    // Bits of every layer that `layer` meets.
    uint32_t collisionMask(int layer) const;

private:
    std::array<std::string, kCount> names_;
    std::array<uint32_t, kCount> matrix_;
};

} // namespace engine
