/*
 * Switches a component's calls on and off: setEnabled runs onEnable or onDisable on the spot,
 * while setHook and after pass their requests on to the world.
 */
#include "engine/runtime/Component.h"

#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

// Owner, world and lifecycle flags keep their defaults, so a copy is not yet created or started,
// whatever the original was.
Component::Component(const Component& other) : Tracked(other), enabled_(other.enabled_), hooks_(other.hooks_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return created_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!created_ || !owner_->activeInHierarchy()) return;
    if (on) {
        if (!enabledCalled_) {
            // Set before the call, so that an onEnable which disables its own component still gets
            // its onDisable.
            enabledCalled_ = true;
            onEnable();
        }
        if (!started_) world().pendingStart_.push_back(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

void Component::setHook(Hook hook, bool on) {
    if (!on) {
        // With all three hooks on, dropping HookLateUpdate gives 7 & ~2 = 5.
        hooks_ &= static_cast<uint8_t>(~hook);
        return;
    }
    hooks_ |= hook;
    if (owner_ && !(listed_ & hook) && !destroyRequested_) world().relist(this, hook);
}

void Component::after(float delay, std::function<void()> action) {
    if (!isActiveAndEnabled() || !action) return;
    world().schedule(this, delay, std::move(action));
}

} // namespace engine
