#include "engine/runtime/Component.h"

#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

Component::Component(const Component& other) : Tracked(other), enabled_(other.enabled_), hooks_(other.hooks_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const {
    return created_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!created_ || !owner_->activeInHierarchy()) return;
    if (on) {
        if (!enabledCalled_) {
            enabledCalled_ = true;
            onEnable();
        }
        if (!started_) world().pendingStart_.push_back(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

void Component::after(float delay, std::function<void()> action) {
    if (!isActiveAndEnabled() || !action) return;
    world().schedule(this, delay, std::move(action));
}

} // namespace engine
