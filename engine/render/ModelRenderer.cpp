/*
 * Turns a named model into scene objects: the shared Model supplies meshes, pivots and materials,
 * and build() spreads them over this object and one child per further joint. The list of renderers
 * runs parallel to the model's joints, and the team material calls rely on that shared index.
 * Building again reuses objects and components already there, so a clone or a changed blend weight
 * does not add duplicates.
 */
#include "engine/render/ModelRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Transform.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/ModelLibrary.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ModelRenderer, [](FieldTable<ModelRenderer>& t) {
    // The check loads the recipe itself, so a bad name or a broken recipe shows up with the field;
    // an empty string means no problem.
    t.field("model", &ModelRenderer::model).required().check([](const std::string& name) {
        std::string problem;
        ModelLibrary::instance().get(name, &problem);
        return problem;
    });
    t.field("castShadows", &ModelRenderer::castShadows);
    t.field("blendWeight", &ModelRenderer::blendWeight).range(0, 100);
});

// Code that adds the component names the model afterwards and builds then.
void ModelRenderer::onCreate() {
    if (!model.empty()) build();
}

bool ModelRenderer::build() {
    std::string problem;
    model_ = ModelLibrary::instance().get(model, int(std::lround(blendWeight)), &problem);
    // The old root renderer must let go of this object before the list is dropped. A renderer may
    // be gone by now, hence the test.
    for (const auto& r : renderers_)
        if (r) r->follower_ = nullptr;
    renderers_.clear();
    if (!model_) {
        Log::error("[Model] " + object().name() + ": " + problem);
        return false;
    }
    MaterialPtr team;
    // Indexed like the joints. Since a parent comes before its children, its host is already here
    // when a child asks for it.
    std::vector<Transform*> hosts;
    for (size_t i = 0; i < model_->joints.size(); ++i) {
        const Model::Joint& joint = model_->joints[i];
        SceneObject* host = &object();
        if (i > 0) {
            // A clone of a built model already has its joints.
            SceneObject& parent = hosts.at(joint.parent)->object();
            Transform* existing = parent.transform().find(joint.name);
            host = existing ? &existing->object() : world().createObject(joint.name, &parent);
            host->setLayer(object().layer());
            // Pivots are in model space but the child is placed relative to its parent: a pivot at
            // height 3 under one at height 2 gives a local height of 1.
            host->transform().setLocalPosition(joint.pivot - model_->joints[joint.parent].pivot);
        }
        hosts.push_back(&host->transform());
        MeshHolder* holder = host->getComponent<MeshHolder>();
        if (!holder) holder = host->addComponent<MeshHolder>();
        holder->mesh = joint.mesh;
        MeshRenderer* renderer = host->getComponent<MeshRenderer>();
        if (!renderer) renderer = host->addComponent<MeshRenderer>();
        // Paint given before the model was built (the game may set up first) stays.
        if (i == 0 && !renderer->materials.empty() && renderer->materials.front()) team = renderer->materials.front();
        // This replaces the whole list, so the paint saved from the root is put back into slot 0,
        // here and on each later joint.
        renderer->materials = joint.materials;
        if (team) renderer->materials.front() = team;
        renderer->castShadows = castShadows;
        renderers_.emplace_back(renderer);
    }
    // One joint has no others to pass its paint on to.
    if (renderers_.size() > 1) renderers_.front()->follower_ = this;
    return true;
}

std::vector<MeshRenderer*> ModelRenderer::renderers() const {
    std::vector<MeshRenderer*> out;
    for (const auto& r : renderers_)
        if (r) out.push_back(r.get());
    return out;
}

std::vector<MeshRenderer*> ModelRenderer::teamRenderers() const {
    std::vector<MeshRenderer*> out;
    if (!model_) return out;
    // The root counts even without team parts, since paint is set on it and read back from it by
    // build().
    for (size_t i = 0; i < renderers_.size() && i < model_->joints.size(); ++i)
        if (renderers_[i] && (i == 0 || model_->joints[i].hasTeamParts)) out.push_back(renderers_[i].get());
    return out;
}

void ModelRenderer::setTeamMaterial(const MaterialPtr& material) {
    for (const auto& r : renderers_)
        if (r && !r->materials.empty()) r->materials.front() = material;
}

void ModelRenderer::setBlendWeight(float weight) {
    // Rounding comes first so small changes cost nothing: at weight 40, a call with 40.4 returns
    // without building. With no model built yet, the same weight still goes on to build.
    const float whole = std::clamp(std::round(weight), 0.0f, 100.0f);
    if (whole == blendWeight && model_) return;
    blendWeight = whole;
    if (!model.empty()) build();
}

} // namespace engine
