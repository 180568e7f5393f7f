#pragma once
// Assembles a wall's mesh from pieces picked at random, laid end to end along the object's
// longer horizontal axis until they cover its length (at most ten pieces). The mesh is in the
// object's own space with the object's scale taken out, so pieces keep their shape and the
// object's transform places the wall once.
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class DynamicWall : public engine::Component {
    ENGINE_COMPONENT(DynamicWall)
public:
    static constexpr int kMostPieces = 10;

    std::vector<engine::MeshPtr> selection;     // the pieces to choose from
    engine::Ref<engine::MeshHolder> meshFilter; // receives the assembled mesh

    void GenerateMesh();
    // A unit cube centred on the origin, named "Cube".
    static engine::MeshPtr Cube();
    // What the editor's reset does: the holder shows a plain cube.
    void Reset();

protected:
    void onStart() override;
};

} // namespace game
