#pragma once
// A unit shown in the menu, not in play: a model of a soldier, king or tower in the player's
// colours that its leveller dresses as the next purchase would.
#include <vector>

#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Ref.h"
#include "game/units/LeveledUnit.h"

namespace game {

class Avatar : public LeveledUnit {
    ENGINE_COMPONENT(Avatar)
public:
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // painted in the kingdom's colour
    engine::Ref<engine::Animator> animator;

    // Joins `k` (for its colours and its upgrade levels) without entering play: no unit
    // list, no health, no target.
    void Setup(Kingdom* k) override;

protected:
    void onStart() override;
};

} // namespace game
