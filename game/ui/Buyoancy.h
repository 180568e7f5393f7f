#pragma once
// Keeps a body afloat: below the water level it is pushed up in proportion to its depth, one
// body weight per unit; above it nothing happens.
#include "engine/physics/RigidBody.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Buyoancy : public engine::Component {
    ENGINE_COMPONENT(Buyoancy)
public:
    float waterLevel = -0.5f;
    engine::Ref<engine::RigidBody> body;  // the one on the same object, found before the first frame

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
