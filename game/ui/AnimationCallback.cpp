/*
 * Passes the start, play and end of an animation on to the channel as broadcasts, each under a key
 * held in a field, so that listeners need not know the animation.
 */
#include "game/ui/AnimationCallback.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/core/Channel.h"

namespace game {

// Level data refers to the fields and actions by these strings, so changing one breaks the data
// that uses it.
ENGINE_REGISTER_COMPONENT(AnimationCallback, [](engine::FieldTable<AnimationCallback>& t) {
    t.field("onAnimationStart", &AnimationCallback::onAnimationStart);
    t.field("onAnimationPlay", &AnimationCallback::onAnimationPlay);
    t.field("onAnimationEnd", &AnimationCallback::onAnimationEnd);
    t.action("OnStart", &AnimationCallback::OnStart);
    t.action("OnPlay", &AnimationCallback::OnPlay);
    t.action("OnEnd", &AnimationCallback::OnEnd);
});

void AnimationCallback::OnStart() { Channel::Broadcast(onAnimationStart); }
void AnimationCallback::OnPlay() { Channel::Broadcast(onAnimationPlay); }
void AnimationCallback::OnEnd() { Channel::Broadcast(onAnimationEnd); }

} // namespace game
