#pragma once
// Loot: pops up where a rival soldier fell to the player's side, spins, and once the player's
// king touches it flies into the king and pays gold by the level number.
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/Transform.h"
#include "game/units/Collectable.h"

namespace game {

class King;

class Coin : public Collectable {
    ENGINE_COMPONENT(Coin)
public:
    engine::Ref<engine::Collider> trigger;  // the pick-up volume, on the coin layer
    engine::Ref<King> target;               // the king it flies to once picked
    float fd = 1.0f;                        // squared distance to the king at pick-up
    float speed = 300.0f;                   // spin, degrees per second
    glm::vec3 position() const { return transform().position(); }

    void OnPickUp(King& king) override;
    // The gold base for level number n: ln(n + 2), halves to even.
    static int GoldBase(int levelNumber);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    void Add();
};

} // namespace game
