#pragma once
// Holds the visible mesh of an object (shared: clones hold the same mesh until one is given
// a new one).
#include "engine/mesh/Mesh.h"
#include "engine/runtime/Component.h"

namespace engine {

class MeshHolder : public Component {
    ENGINE_COMPONENT(MeshHolder)
public:
    static constexpr double kMaxCoordinate = 500.0;

    MeshPtr mesh;

    void setMesh(MeshPtr m) { mesh = std::move(m); }
    void clearMesh() { mesh.reset(); }
};

} // namespace engine
