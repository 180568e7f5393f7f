#pragma once
// Draws the object's MeshHolder mesh, one material per sub-mesh (the last repeats).
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    std::vector<MaterialPtr> materials;
    // Drawn where no material is set: data can colour a mesh without a material of its own.
    glm::vec4 color{1.0f};
    bool castShadows = true;
    // Set by the renderer each drawn frame: whether any camera saw it.
    bool isVisible = false;
    // Read by game rules: without a window, the visibility system keeps isVisible only for
    // watched renderers, since a battle has thousands that only the picture needs.
    bool watched() const { return watched_; }
    void setWatched(bool on);

    // The mesh it draws; looked up once, as every frame's drawing and view test need it.
    const MeshHolder* holder() const {
        if (!holder_ || &holder_->object() != &object()) holder_ = getComponent<MeshHolder>();
        return holder_.get();
    }

    MaterialPtr material() const { return materials.empty() ? nullptr : materials.front(); }
    // Paints sub-mesh 0. Paint through here: a model built on this renderer passes the paint
    // on to its joints at once, so no frame has to look for it.
    void setMaterial(MaterialPtr m);

    // A material of `color`, made once and shared by this renderer's sub-meshes; none while
    // the colour is plain white, which the default material draws already.
    MaterialPtr plainMaterial() const;

protected:
    void onCreate() override;  // a clone of a watched renderer is watched too

private:
    friend class ModelRenderer;
    bool watched_ = false;
    mutable Ref<MeshHolder> holder_;
    Ref<Component> follower_;  // the ModelRenderer whose root joint this draws
    mutable MaterialPtr plain_;
};

} // namespace engine
