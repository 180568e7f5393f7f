#pragma once
// Pins its object to another's world position and rotation every frame, without being its
// child (so it keeps its own scale and place in the tree).
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class TransformLock : public engine::Component {
    ENGINE_COMPONENT(TransformLock)
public:
    engine::Ref<engine::SceneObject> target;  // none: the object stays where it is

protected:
    void onUpdate() override;
};

} // namespace game
