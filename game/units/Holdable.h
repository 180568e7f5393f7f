#pragma once
// What a king carries in both hands: a booster. The king only needs these calls, so the
// booster can change without touching the king.
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"

namespace game {

class Holdable : public engine::Component {
public:
    engine::Ref<engine::SceneObject> left;   // where the king's left hand holds it
    engine::Ref<engine::SceneObject> right;  // where the right hand holds it

    // 1 for a speed booster, 2 or 3 for a claim multiplier.
    virtual int multiplier() const = 0;
    virtual bool isMultiplier() const = 0;
    // False when it is not free to be taken; then nothing changes.
    virtual bool OnPickUp() = 0;
    virtual void OnRelease() = 0;
};

} // namespace game
