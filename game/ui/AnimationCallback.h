#pragma once
// Relays animation events to the channel: each of its three calls broadcasts its key, with
// no source. Animation events in level data name these calls.
#include <string>

#include "engine/runtime/Component.h"

namespace game {

class AnimationCallback : public engine::Component {
    ENGINE_COMPONENT(AnimationCallback)
public:
    std::string onAnimationStart = "OnAnimationStart";
    std::string onAnimationPlay = "OnAnimationPlay";
    std::string onAnimationEnd = "OnAnimationEnd";

    void OnStart();
    void OnPlay();
    void OnEnd();
};

} // namespace game
