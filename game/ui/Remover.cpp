/*
 * Destroys the target on the first entry from the chosen layer; entries from other layers, or with
 * no target left, do nothing.
 */
#include "game/ui/Remover.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/World.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Remover, [](engine::FieldTable<Remover>& t) {
    t.ref("removeTarget", &Remover::removeTarget);
    t.field("layer", &Remover::layer).range(0, 31);
});

void Remover::onTriggerEnter(engine::Collider& other) {
    if (other.object().layer() != layer) return;
    if (engine::SceneObject* target = removeTarget.get()) world().destroy(target);
}

} // namespace game
