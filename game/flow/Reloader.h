#pragma once
// Developer tool: releasing the space key reloads the open scene in place of itself.
#include "engine/runtime/Component.h"

namespace game {

class Reloader : public engine::Component {
    ENGINE_COMPONENT(Reloader)
protected:
    void onUpdate() override;
};

} // namespace game
