#pragma once
// A trigger that removes an object: when something on the given physics layer enters its
// volume, `removeTarget` is destroyed.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class Remover : public engine::Component {
    ENGINE_COMPONENT(Remover)
public:
    engine::Ref<engine::SceneObject> removeTarget;  // none: nothing happens
    int layer = 0;                                  // physics layer of what sets it off

protected:
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace game
