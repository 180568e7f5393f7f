/*
 * Checks how Channel passes keyed broadcasts to its subscribers, by recording who is called and in
 * what order. Listeners and a free function append to the shared `heard` list; broadcast() clears
 * it, sends one key and returns a copy, so each result covers a single outer broadcast. The static
 * Channel calls work on the main channel, which SetUp creates, while events() and keyCount() look
 * into one given instance. Destroyed objects go only when a world tick ends, so tests about them
 * tick before checking again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "game/core/Channel.h"

using game::Channel;
using game::Response;

namespace {

// Kept at file scope because freeResponse, which has no object to reach a fixture through, must
// write to it as well.
std::vector<std::string> heard;

// Notes each call as "label" (Hear) or "label.other" (Other); `then` runs after noting.
class Listener : public engine::Component {
    ENGINE_COMPONENT(Listener)
public:
    std::string label = "l";
    // Lets a test act from inside a broadcast, to nest another one, change subscriptions or reset.
    // It is empty unless a test sets it, hence the check in Hear.
    std::function<void(engine::Component*)> then;
    // When false, the listener dies with its entry still in the chain, and the channel itself has
    // to keep it from being called.
    bool unsubscribeOnDestroy = false;

    void Hear(engine::Component* source) {
        heard.push_back(label);
        // Running after the label is noted puts the labels of a nested broadcast behind this
        // one's.
        if (then) then(source);
    }
    // Has the same signature as Hear, so two responses can share a target and differ in the method
    // alone.
    void Other(engine::Component*) { heard.push_back(label + ".other"); }

    // Builds a new Response on each call. Unsubscribing with it still works because responses are
    // matched by target and method, not by identity.
    Response hear() { return Response::Of(this, &Listener::Hear); }

protected:
    void onDestroy() override {
        // Covers the key "Key" alone; an entry under another key would stay behind.
        if (unsubscribeOnDestroy) Channel::Unsubscribe("Key", hear());
    }
};

void freeResponse(engine::Component*) { heard.push_back("free"); }

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives each fixture, so entries of the previous test would otherwise still be
        // in it.
        heard.clear();
        // The first channel created while there is no main one becomes the main channel, so this
        // must come before any Subscribe.
        channel = world.createObject("Main")->addComponent<Channel>();
    }
    // The observer is set through a static call, so a test that ends early could otherwise hand
    // its own on to the next test.
    void TearDown() override { Channel::SetObserver(nullptr); }

    Listener* listener(const std::string& label) {
        auto* l = world.createObject(label)->addComponent<Listener>();
        l->label = label;
        return l;
    }
    std::vector<std::string> broadcast(const std::string& key, engine::Component* source = nullptr) {
        heard.clear();
        Channel::Broadcast(key, source);
        return heard;
    }

    engine::World world;
    // Owned by the world. It dangles once a test destroys its object and the frame ends; from then
    // on, use Channel::main().
    Channel* channel = nullptr;
};

using Calls = std::vector<std::string>;

} // namespace

// Unsubscribe depends on this equality to find an entry from a freshly built response.
TEST_F(ChannelTest, ResponsesAreEqualByTargetAndMethod) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    struct Case {
        const char* what;
        Response left, right;
        bool equal;
    };
    const Case cases[] = {
        {"same target and method", Response::Of(a, &Listener::Hear), Response::Of(a, &Listener::Hear), true},
        {"other method", Response::Of(a, &Listener::Hear), Response::Of(a, &Listener::Other), false},
        {"other target", Response::Of(a, &Listener::Hear), Response::Of(b, &Listener::Hear), false},
        {"same free function", Response::Of(&freeResponse), Response::Of(&freeResponse), true},
        {"free function against DoNothing", Response::Of(&freeResponse), Response::Of(&Channel::DoNothing), false},
        {"member against free", Response::Of(a, &Listener::Hear), Response::Of(&freeResponse), false},
        {"unbound against bound", Response(), Response::Of(&freeResponse), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
}

// The first subscription to a key creates its chain with DoNothing in front. That entry cannot be
// unsubscribed, so a key once used keeps a chain of at least one entry until a reset.
TEST_F(ChannelTest, ChainsBeginWithDoNothingAndSurviveFullUnsubscription) {
    Listener* a = listener("a");
    Channel::Unsubscribe("Key", a->hear());  // no entry yet: nothing happens, none is made
    EXPECT_EQ(channel->events("Key"), nullptr);
    EXPECT_EQ(broadcast("Key"), Calls{});

    Channel::Subscribe("Key", a->hear());
    ASSERT_NE(channel->events("Key"), nullptr);
    EXPECT_EQ(channel->events("Key")->front(), Response::Of(&Channel::DoNothing));
    EXPECT_EQ(broadcast("Key"), Calls{"a"});

    Channel::Unsubscribe("Key", Response::Of(a, &Listener::Other));  // not in the chain
    Channel::Unsubscribe("Key", a->hear());
    Channel::Unsubscribe("Key", a->hear());  // no longer in it
    Channel::Unsubscribe("Key", Response::Of(&Channel::DoNothing));  // the chain's own stays
    ASSERT_NE(channel->events("Key"), nullptr);
    EXPECT_EQ(*channel->events("Key"), Channel::Chain{Response::Of(&Channel::DoNothing)});
    EXPECT_EQ(broadcast("Key"), Calls{});
}

// Each Unsubscribe takes out one entry, searching from the back: a, b, a, free becomes a, b, free
// and then b, free.
TEST_F(ChannelTest, DoubleSubscriptionCallsTwiceAndUnsubscribeRemovesTheLastEntry) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    Channel::Subscribe("Key", a->hear());
    Channel::Subscribe("Key", b->hear());
    Channel::Subscribe("Key", a->hear());
    Channel::Subscribe("Key", Response::Of(&freeResponse));
    // The parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(broadcast("Key"), (Calls{"a", "b", "a", "free"}));

    Channel::Unsubscribe("Key", a->hear());
    EXPECT_EQ(broadcast("Key"), (Calls{"a", "b", "free"}));  // the later "a" went
    Channel::Unsubscribe("Key", a->hear());
    EXPECT_EQ(broadcast("Key"), (Calls{"b", "free"}));
}

TEST_F(ChannelTest, BroadcastPassesTheSourceToEveryResponse) {
    Listener* a = listener("a");
    std::vector<engine::Component*> sources;
    a->then = [&](engine::Component* s) { sources.push_back(s); };
    Channel::Subscribe("Key", a->hear());
    Channel::Broadcast("Key", channel);
    // With no source given the responses receive null, so a subscriber must be ready for it.
    Channel::Broadcast("Key");
    EXPECT_EQ(sources, (std::vector<engine::Component*>{channel, nullptr}));
}

TEST_F(ChannelTest, ResetDropsEverySubscription) {
    Listener* a = listener("a");
    Channel::Subscribe("One", a->hear());
    Channel::Subscribe("Two", a->hear());
    Channel::Reset();
    // Zero keys means that the DoNothing chains are gone too; the next Subscribe has to build a
    // new one.
    EXPECT_EQ(channel->keyCount(), 0u);
    EXPECT_EQ(broadcast("One"), Calls{});
    EXPECT_EQ(broadcast("Two"), Calls{});

    Channel::Subscribe("One", a->hear());
    EXPECT_EQ(broadcast("One"), Calls{"a"});
}

TEST_F(ChannelTest, ASecondChannelEmptiesTheMainMapButDoesNotReplaceIt) {
    Listener* a = listener("a");
    Channel::Subscribe("Key", a->hear());
    // The main map is emptied as the component is added, so subscriptions made before a further
    // channel appears are lost and later ones are kept.
    Channel* second = world.createObject("Second")->addComponent<Channel>();
    EXPECT_EQ(Channel::main(), channel);
    EXPECT_EQ(channel->keyCount(), 0u);
    EXPECT_EQ(broadcast("Key"), Calls{});

    Channel::Subscribe("Key", a->hear());  // lands on the main channel, not the second
    EXPECT_NE(channel->events("Key"), nullptr);
    EXPECT_EQ(second->events("Key"), nullptr);
}

TEST_F(ChannelTest, WithoutAMainChannelTheStaticOperationsDoNothing) {
    Listener* a = listener("a");
    Channel::Subscribe("Key", a->hear());
    world.destroy(&channel->object());
    // The destruction takes effect at the end of this tick, and only then is the main place free.
    world.tick(1.0f / 60);
    EXPECT_EQ(Channel::main(), nullptr);  // not a dangling pointer to the destroyed channel

    Channel::Subscribe("Key", a->hear());
    Channel::Unsubscribe("Key", a->hear());
    EXPECT_EQ(broadcast("Key"), Calls{});
    Channel::Reset();

    // The next channel created takes the empty place.
    Channel* next = world.createObject("Next")->addComponent<Channel>();
    EXPECT_EQ(Channel::main(), next);
    // The result is one "a", not two: the Subscribe made while there was no main channel was
    // dropped, not held back for this one.
    Channel::Subscribe("Key", a->hear());
    EXPECT_EQ(broadcast("Key"), Calls{"a"});
}

TEST_F(ChannelTest, NestedBroadcastsCompleteBeforeTheOuterOneGoesOn) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    Listener* c = listener("c");
    // Broadcast runs its responses before it returns, so all of "Inner" is heard inside a's call:
    // a, then b and c.other, and only then c.
    a->then = [](engine::Component*) { Channel::Broadcast("Inner"); };
    Channel::Subscribe("Outer", a->hear());
    Channel::Subscribe("Outer", c->hear());
    Channel::Subscribe("Inner", b->hear());
    Channel::Subscribe("Inner", Response::Of(c, &Listener::Other));
    EXPECT_EQ(broadcast("Outer"), (Calls{"a", "b", "c.other", "c"}));
}

// A broadcast goes through the chain as it stood at the start, so the removed c is still heard in
// the first round and the added d only in the second.
TEST_F(ChannelTest, ChangesMadeDuringABroadcastApplyFromTheNextOne) {
    Listener* a = listener("a");
    Listener* b = listener("b");
    Listener* c = listener("c");
    Listener* d = listener("d");
    bool once = true;
    a->then = [&](engine::Component*) {
        // Without this guard the second broadcast would subscribe d again, and the third would
        // hear it twice.
        if (!once) return;
        once = false;
        Channel::Unsubscribe("Key", c->hear());
        Channel::Subscribe("Key", d->hear());
        // Adds a new key while the chain of another is being run, so the run must not depend on
        // the map staying as it was.
        Channel::Subscribe("Other", d->hear());
    };
    Channel::Subscribe("Key", a->hear());
    Channel::Subscribe("Key", b->hear());
    Channel::Subscribe("Key", c->hear());
    EXPECT_EQ(broadcast("Key"), (Calls{"a", "b", "c"}));
    EXPECT_EQ(broadcast("Key"), (Calls{"a", "b", "d"}));
    EXPECT_EQ(broadcast("Other"), Calls{"d"});

    // A reset halfway through still lets this broadcast finish its chain.
    b->then = [](engine::Component*) { Channel::Reset(); };
    // b resets the channel before d's turn, yet d is still heard; the broadcast after it finds no
    // chain at all.
    EXPECT_EQ(broadcast("Key"), (Calls{"a", "b", "d"}));
    EXPECT_EQ(broadcast("Key"), Calls{});
}

TEST_F(ChannelTest, ADestroyedSubscriberIsNeverCalled) {
    Listener* careful = listener("careful");
    careful->unsubscribeOnDestroy = true;
    Listener* careless = listener("careless");  // never unsubscribes
    Listener* stays = listener("stays");
    Channel::Subscribe("Key", careful->hear());
    Channel::Subscribe("Key", careless->hear());
    Channel::Subscribe("Key", stays->hear());

    world.destroy(&careful->object());
    // Destroys the component alone, while the line above destroys a whole object; both ways have
    // to silence the listener.
    world.destroy(careless);
    EXPECT_EQ(broadcast("Key"), (Calls{"careful", "careless", "stays"}));  // until the frame ends
    world.tick(1.0f / 60);
    // Any call into the freed listeners would also be reported by the address sanitizer.
    EXPECT_EQ(broadcast("Key"), Calls{"stays"});

    // A new listener that may reuse the freed memory is not taken for the careless one.
    Listener* fresh = listener("fresh");
    Channel::Subscribe("Key", fresh->hear());
    EXPECT_EQ(broadcast("Key"), (Calls{"stays", "fresh"}));
    // The careless entry is really gone and not just skipped, or the chain would hold four.
    EXPECT_EQ(channel->events("Key")->size(), 3u);  // DoNothing, stays, fresh
}

TEST_F(ChannelTest, TheObserverSeesEveryBroadcastBeforeItsResponses) {
    Listener* a = listener("a");
    Channel::Subscribe("Key", a->hear());
    Channel::SetObserver([](const std::string& key, engine::Component* source) {
        // The source may be null, as in the "Nobody" broadcast, which also shows that the observer
        // is told of keys without subscribers.
        heard.push_back("observed " + key + (source ? " from " + source->object().name() : ""));
    });
    EXPECT_EQ(broadcast("Key", a), (Calls{"observed Key from a", "a"}));
    EXPECT_EQ(broadcast("Nobody"), Calls{"observed Nobody"});

    Channel::SetObserver(nullptr);
    EXPECT_EQ(broadcast("Key"), Calls{"a"});
}
