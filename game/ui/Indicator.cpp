/*
 * Builds one material per state on creation and then swaps the renderer between them, so a change
 * of state never edits a colour.
 */
#include "game/ui/Indicator.h"

#include <memory>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Indicator, [](engine::FieldTable<Indicator>& t) {
    t.field("on", &Indicator::onColor).range(0, 1);
    t.field("off", &Indicator::offColor).range(0, 1);
});

void Indicator::onCreate() {
    meshRenderer = getComponent<engine::MeshRenderer>();
    // A material that is already set is kept, and its colour field then has no effect.
    if (!on) {
        on = std::make_shared<engine::Material>();
        on->color = onColor;
    }
    if (!off) {
        off = std::make_shared<engine::Material>();
        off->color = offColor;
    }
    // Comes last because it hands over one of the materials made above.
    status(Status::Off);
}

void Indicator::status(Status s) {
    status_ = s;
    // The state is remembered even without a renderer.
    if (!meshRenderer) return;
    const engine::MaterialPtr& m = s == Status::On ? on : off;
    meshRenderer->setMaterial(m);
}

} // namespace game
