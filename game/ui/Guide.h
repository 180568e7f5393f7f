#pragma once
// A hint that removes itself once the player's land passes 0.15 of the island.
#include "engine/runtime/Component.h"

namespace game {

class Guide : public engine::Component {
    ENGINE_COMPONENT(Guide)
public:
    void TerritoryUpdade(engine::Component* source);

protected:
    void onStart() override;
    void onDestroy() override;

private:
    bool subscribed_ = false;
};

} // namespace game
