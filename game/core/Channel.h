#pragma once
// The global event bus: components broadcast plain string keys with the component that
// caused the event, and other components subscribe responses to keys.
//
// Every static operation acts on the main channel: the first channel component created while
// none is registered. Without one (tests, or before boot) they do nothing. Creating any
// channel component empties the main channel's map. `main` is held by a generation-checked
// reference, so a destroyed main channel reads as none and the next channel created takes
// its place.
//
// A broadcast calls the chain as it stood when it began: subscribing or unsubscribing during
// a broadcast (this key or another) changes only later broadcasts. Broadcasts may nest.
// Chains are shared with the broadcasts in flight and copied only when changed meanwhile,
// so a broadcast allocates nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Component.h"
#include "game/core/Response.h"

namespace game {

class Channel : public engine::Component {
    ENGINE_COMPONENT(Channel)
public:
    using Chain = std::vector<Response>;
    // Sees every broadcast, once, before its responses run (traces, tools).
    using Observer = std::function<void(const std::string& key, engine::Component* source)>;

    Channel() = default;
    Channel(const Channel& other);  // a clone starts with an empty map

    // The channel the static operations use, or null when none exists.
    static Channel* main();

    // Appends `response` to the key's chain, creating the chain as DoNothing alone first.
    // The same response may be subscribed more than once and is then called once per entry.
    static void Subscribe(std::string_view key, const Response& response);
    // Removes the last entry equal to `response`; the key and its DoNothing stay.
    static void Unsubscribe(std::string_view key, const Response& response);
    // Calls every response of the key's chain in subscription order, DoNothing first.
    static void Broadcast(std::string_view key, engine::Component* source);
    static void Broadcast(std::string_view key);
    // Drops every subscription of every key.
    static void Reset();
    static void DoNothing(engine::Component* source);

    // One observer for the whole process (it outlives channels); null removes it. It is
    // called for every broadcast, also when no main channel exists.
    static void SetObserver(Observer observer);

    // This channel's chain for `key`, or null when the key has no entry.
    const Chain* events(std::string_view key) const;
    size_t keyCount() const { return events_.size(); }

protected:
    void onCreate() override;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Events = std::unordered_map<std::string, std::shared_ptr<Chain>, KeyHash, std::equal_to<>>;

    // The key's chain, ready to be changed: a broadcast still walking it keeps the old copy.
    static Chain& writable(std::shared_ptr<Chain>& chain);

    Events events_;

    static engine::Ref<Channel> main_;
    static Observer observer_;
};

} // namespace game
