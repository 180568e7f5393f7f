#pragma once
// A polyline through world positions, drawn with one material. Plain data: game code sets
// the points, the renderer draws them.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class LineRenderer : public Component {
    ENGINE_COMPONENT(LineRenderer)
public:
    std::vector<glm::vec3> positions;  // world positions, in drawing order
    float width = 0.1f;                // world units
    MaterialPtr material;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void addPosition(const glm::vec3& p) { positions.push_back(p); }
    // Keeps the first `count` positions (never grows the line).
    void truncate(int count);
    void clear() { positions.clear(); }
};

} // namespace engine
