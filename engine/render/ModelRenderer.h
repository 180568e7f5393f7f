#pragma once
// Shows a model from assets/models by name. The model's root joint is drawn by this object's
// own MeshHolder and MeshRenderer (made when missing, so level data can reference the
// renderer before the model exists); every other joint gets a child object of its name at
// its pivot, for procedural animation to turn.
//
// Team parts sit in sub-mesh 0 of each joint's renderer. Whoever paints the unit calls
// setMaterial on this object's MeshRenderer (or setTeamMaterial here); the joints follow.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {

class ModelRenderer : public Component {
    ENGINE_COMPONENT(ModelRenderer)
public:
    std::string model;        // a recipe's name: "door" is assets/models/door.json
    bool castShadows = true;
    float blendWeight = 0.0f;  // 0 to 100: how far bulky parts have grown (whole steps)

    // Builds again when the weight, in whole steps, changed.
    void setBlendWeight(float weight);

    // Builds (again) from `model`; false, with the reason logged, when it has none.
    bool build();
    const std::shared_ptr<const Model>& built() const { return model_; }
    // The renderers whose sub-mesh 0 holds team parts (this object's first).
    std::vector<MeshRenderer*> teamRenderers() const;
    std::vector<MeshRenderer*> renderers() const;
    void setTeamMaterial(const MaterialPtr& material);

protected:
    void onCreate() override;

private:
    std::shared_ptr<const Model> model_;
    std::vector<Ref<MeshRenderer>> renderers_;  // one per joint, the root's first
};

} // namespace engine
