/*
 * Keeps each object's cached activity in step with its own flag, its parents and its template
 * state, and tells the world which components became live or stopped. Changes run from an object
 * down to its descendants, because each one reads its parent's cached value. Components enter
 * through attach, which either brings them live or leaves that for later.
 */
#include "engine/runtime/SceneObject.h"

#include <algorithm>

#include "engine/runtime/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

// Only the root's flag counts, so the answer for a child follows the tree it hangs in.
bool SceneObject::isTemplate() const {
    const SceneObject* o = this;
    while (o->parent()) o = o->parent();
    return o->template_;
}

SceneObject* SceneObject::parent() const {
    return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

int SceneObject::rootIndex() const {
    const auto& roots = world_.roots_;
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    hierarchyActivityChanged(was);
}

// The argument is not needed: refreshActivity compares against the cached value itself.
void SceneObject::hierarchyActivityChanged(bool) { refreshActivity(); }

void SceneObject::refreshActivity() {
    const SceneObject* p = parent();
    // The parent must be refreshed first. An object with its own flag on under an inactive parent
    // gets false; a root gets true unless it is a template.
    const bool now = activeSelf_ && (p ? p->activeInHierarchy_ : !template_);
    const bool was = activeInHierarchy_;
    activeInHierarchy_ = now;
    if (was != now) {
        // All flags change before the first lifecycle call, so a hook that asks about a sibling
        // component sees the new state.
        for (auto& c : components_) c->ownerActive_ = now;
        // Index loop: lifecycle calls may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (now) {
                if (world_.buildDepth_ > 0 && !c->created_) continue;  // created when the build ends
                world_.becameLive(c);
            } else {
                world_.stoppedLive(c);
            }
        }
    }
    // Children change with us (a copy: lifecycle calls may reparent).
    const auto children = transform_.children();
    // Visited even when this object's own value did not change.
    for (Transform* child : children) child->object().refreshActivity();
}

Component* SceneObject::attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->world_ = &world_;
    c->ownerActive_ = activeInHierarchy_;
    components_.push_back(std::move(component));
    world_.registerComponent(c);
    // During a build the component is only queued. Otherwise it goes live before attach returns,
    // or, on an inactive object, when refreshActivity later finds the object active.
    if (world_.buildDepth_ > 0)
        world_.pendingBuild_.push_back(c);
    else if (activeInHierarchy_)
        world_.becameLive(c);
    return c;
}

} // namespace engine
