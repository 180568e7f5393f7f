#include "game/core/Channel.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"

namespace game {

// The main module's data names it; it has no fields.
ENGINE_REGISTER_COMPONENT(Channel);

engine::Ref<Channel> Channel::main_;
Channel::Observer Channel::observer_;

Channel::Channel(const Channel& other) : engine::Component(other) {}

Channel* Channel::main() { return main_.get(); }

void Channel::onCreate() {
    if (!main_) main_ = this;
    main_->events_ = Events{};
}

Channel::Chain& Channel::writable(std::shared_ptr<Chain>& chain) {
    if (chain.use_count() > 1) chain = std::make_shared<Chain>(*chain);
    return *chain;
}

void Channel::Subscribe(std::string_view key, const Response& response) {
    Channel* channel = main();
    if (!channel) return;
    auto it = channel->events_.find(key);
    if (it == channel->events_.end())
        it = channel->events_.emplace(std::string(key), std::make_shared<Chain>(Chain{Response::Of(&DoNothing)})).first;
    Chain& chain = writable(it->second);
    // Entries of destroyed subscribers are never called again; dropping them here keeps a
    // chain from growing with subscribers that never unsubscribed.
    std::erase_if(chain, [](const Response& r) { return !r.alive(); });
    chain.push_back(response);
}

void Channel::Unsubscribe(std::string_view key, const Response& response) {
    Channel* channel = main();
    if (!channel) return;
    auto it = channel->events_.find(key);
    if (it == channel->events_.end()) return;
    const Chain& chain = *it->second;
    // Index 0 is the chain's own DoNothing: it stays, so a chain is never empty.
    for (size_t i = chain.size(); i-- > 1;) {
        if (chain[i] == response) {
            Chain& changed = writable(it->second);
            changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Channel::Broadcast(std::string_view key, engine::Component* source) {
    if (observer_) {
        // A copy, so an observer that replaces itself is not destroyed while it runs.
        const Observer observer = observer_;
        observer(std::string(key), source);
    }
    Channel* channel = main();
    if (!channel) return;
    auto it = channel->events_.find(key);
    if (it == channel->events_.end()) return;
    // Holding the chain keeps it as it is now, whatever the responses subscribe, unsubscribe
    // or reset meanwhile.
    const std::shared_ptr<const Chain> chain = it->second;
    for (const Response& response : *chain) response(source);
}

void Channel::Broadcast(std::string_view key) { Broadcast(key, nullptr); }

void Channel::Reset() {
    if (Channel* channel = main()) channel->events_ = Events{};
}

void Channel::DoNothing(engine::Component*) {}

void Channel::SetObserver(Observer observer) { observer_ = std::move(observer); }

const Channel::Chain* Channel::events(std::string_view key) const {
    auto it = events_.find(key);
    return it == events_.end() ? nullptr : it->second.get();
}

} // namespace game
