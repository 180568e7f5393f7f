#pragma once
// Draws the object's MeshHolder mesh, one material per sub-mesh (the last repeats).
#include <vector>

#include "engine/render/Material.h"
#include "engine/runtime/Component.h"

namespace engine {

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    std::vector<MaterialPtr> materials;
    bool castShadows = true;
    // Set by the renderer each drawn frame: whether any camera saw it.
    bool isVisible = false;

    MaterialPtr material() const { return materials.empty() ? nullptr : materials.front(); }
    void setMaterial(MaterialPtr m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials.front() = std::move(m);
    }
};

} // namespace engine
