#pragma once
// A static triangle-mesh collider. Giving it a new mesh rebuilds the world collider in
// place, so bodies resting inside a trigger mesh see no exit and re-enter.
#include "engine/mesh/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
public:
    const MeshPtr& mesh() const { return mesh_; }
    void setMesh(MeshPtr mesh) {
        mesh_ = std::move(mesh);
        dirty_ = true;
    }
    void clearMesh() { setMesh(nullptr); }

    // Level data may give an inline mesh; code goes through setMesh.
    template <class Table> static void registerFields(Table& t) { t.field("mesh", &MeshCollider::mesh_); }

private:
    friend class PhysicsSystem;
    MeshPtr mesh_;
    bool dirty_ = true;
    uint64_t builtRevision_ = 0;
};

} // namespace engine
