#pragma once
// What a king picks up by touching it: a coin. Whether a king may have it is the
// collectable's decision.
#include "engine/runtime/Component.h"

namespace game {

class King;

class Collectable : public engine::Component {
public:
    virtual void OnPickUp(King& king) = 0;
};

} // namespace game
