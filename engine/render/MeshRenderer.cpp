/*
 * Handles a renderer's paint, its registration for visibility tests and its fallback material.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/VisibilitySystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer, [](FieldTable<MeshRenderer>& t) {
    t.field("color", &MeshRenderer::color);
    t.field("castShadows", &MeshRenderer::castShadows);
});

void MeshRenderer::setMaterial(MaterialPtr m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
    if (Component* model = follower_.get()) static_cast<ModelRenderer*>(model)->setTeamMaterial(materials.front());
}

void MeshRenderer::onCreate() {
    // A clone may arrive with the flag already set, but it still has to be registered itself.
    if (watched_) setWatched(true);
}

void MeshRenderer::setWatched(bool on) {
    watched_ = on;
    // Switching off only clears the flag; the system is not called.
    if (auto* seen = on ? world().system<VisibilitySystem>() : nullptr) seen->watch(*this);
}

MaterialPtr MeshRenderer::plainMaterial() const {
    if (color == glm::vec4(1.0f)) return nullptr;
    // A changed colour gets a new material, so draw items holding the old one keep their colour.
    if (!plain_ || plain_->color != color) {
        plain_ = std::make_shared<Material>();
        plain_->name = "Plain";
        plain_->color = color;
    }
    return plain_;
}

} // namespace engine
