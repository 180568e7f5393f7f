#pragma once
// The level's registry of kingdoms: the playing ones in `all` (a removed kingdom leaves an
// empty slot) and the neutral one. Finishes the level when one kingdom is left, fails it
// when the player's kingdom is removed.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Kingdom;

class Kingdoms : public engine::Component {
    ENGINE_COMPONENT(Kingdoms)
public:
    engine::Ref<Kingdom> neutral;              // level data
    std::vector<engine::Ref<Kingdom>> all;

    static Kingdoms* instance();
    static const std::vector<engine::Ref<Kingdom>>& All();
    static Kingdom* Neutral();
    static void Remove(Kingdom* k);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
};

} // namespace game
