#pragma once
// The live ranking: one row per playing kingdom, made at the first frame in registry order,
// sorted by share and renumbered at most every 0.25 s.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/core/TimedBool.h"

namespace engine {
class SceneObject;
}

namespace game {

class RankingElement;

class Ranking : public engine::Component {
    ENGINE_COMPONENT(Ranking)
public:
    engine::Ref<engine::SceneObject> rankElement;  // template carrying a RankingElement
    std::vector<engine::Ref<RankingElement>> rankings;
    TimedBool updateLock{0.25f, false};

    // Sorts the rows by share and renumbers them (the per-frame work once the lock is off).
    void Refresh();

protected:
    void onStart() override;
    void onUpdate() override;
};

} // namespace game
