#pragma once
// A two-bone limb (an arm) reaching for a target. Plain data: the animation back end bends
// the bones; game code sets the target and how strongly it pulls.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace engine {

class TwoBoneIK : public Component {
    ENGINE_COMPONENT(TwoBoneIK)
public:
    Ref<SceneObject> target;     // none: the limb follows its animation
    float positionWeight = 0.0f; // 0..1
    float rotationWeight = 0.0f; // 0..1
};

} // namespace engine
