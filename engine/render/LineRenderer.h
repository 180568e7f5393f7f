#pragma once
// A polyline through world positions, drawn with one material as a flat ribbon lying on the
// ground just above the points (the claim trail). Game code sets the points; the ribbon
// mesh follows them on demand.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class LineRenderer : public Component {
    ENGINE_COMPONENT(LineRenderer)
public:
    std::vector<glm::vec3> positions;  // world positions, in drawing order
    float width = 0.1f;                // world units
    float lift = 0.02f;                // how far above the points the ribbon lies
    bool castShadows = false;
    MaterialPtr material;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void addPosition(const glm::vec3& p) {
        positions.push_back(p);
        ++revision_;
    }
    // Keeps the first `count` positions (never grows the line).
    void truncate(int count);
    void clear() {
        positions.clear();
        ++revision_;
    }
    // Call after writing `positions` directly (changing only the count is noticed anyway).
    void markChanged() { ++revision_; }

    // The ribbon through the positions now (world space), rebuilt only when they changed.
    const MeshPtr& ribbon();

private:
    MeshPtr ribbon_;
    uint64_t revision_ = 0, builtRevision_ = ~uint64_t(0);
    size_t builtCount_ = 0;
    float builtWidth_ = -1.0f, builtLift_ = -1.0f;
};

} // namespace engine
