// Animation events reach the channel as the relay's three keys, with no source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/ui/AnimationCallback.h"

namespace {

// Records the keys broadcast on the channel while it lives, so the test can compare the relay's
// calls with a list in order. The observer holds a pointer to this object, so the destructor has
// to unhook it. A broadcast with a source gets a suffix, which makes the comparison fail.
struct Heard {
    Heard() {
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            keys.push_back(key + (source ? " from something" : ""));
        });
    }
    ~Heard() { game::Channel::SetObserver(nullptr); }
    std::vector<std::string> keys;
};

TEST(AnimationCallback, EachCallBroadcastsItsKeyWithNoSource) {
    engine::World world;
    world.createObject("Main")->addComponent<game::Channel>();
    auto* relay = world.createObject("Avatar")->addComponent<game::AnimationCallback>();
    Heard heard;
    relay->OnStart();
    relay->OnPlay();
    relay->OnEnd();
    // The key is read at the time of the call, so the same OnEnd now sends the new one.
    relay->onAnimationEnd = "Avatar.Landed";
    relay->OnEnd();
    EXPECT_EQ(heard.keys, (std::vector<std::string>{"OnAnimationStart", "OnAnimationPlay", "OnAnimationEnd", "Avatar.Landed"}));
}

} // namespace
