#pragma once
// One thing to draw this frame: a sub-mesh with a material at a world pose. Whatever makes
// pictures (mesh renderers now; lines, trails and particles later) turns itself into these,
// and the GL back end draws only these.
#include <glm/mat4x4.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"

namespace engine {

struct DrawItem {
    MeshPtr mesh;               // never null
    int subMesh = 0;            // index into mesh->subMeshes
    MaterialPtr material;       // null draws with a plain white material
    glm::mat4 model{1.0f};      // local to world
    Bounds worldBounds;         // the mesh bounds moved by `model`
    bool castShadows = true;
    bool visible = true;        // inside the camera's view; invisible items may still cast shadows
};

} // namespace engine
