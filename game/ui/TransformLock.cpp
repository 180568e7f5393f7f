/*
 * Copies the target's position and rotation on each update and never writes scale; having itself
 * as target counts as having none.
 */
#include "game/ui/TransformLock.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TransformLock, [](engine::FieldTable<TransformLock>& t) { t.ref("target", &TransformLock::target); });

void TransformLock::onUpdate() {
    const engine::SceneObject* t = target.get();
    if (!t || t == &object()) return;
    transform().setPosition(t->transform().position());
    transform().setRotation(t->transform().rotation());
}

} // namespace game
