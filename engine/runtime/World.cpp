/*
 * Runs a world frame by frame and owns its objects, while roots, component lists and queues hold
 * plain pointers to them. Creation goes through createObject; components then pass becameLive
 * (onCreate, onEnable), wait in pendingStart_ for onStart, and after that are called by eachLive.
 * Destroying only marks and queues; collectDestroyed later runs the last callbacks, purges the
 * plain pointers and then frees the memory, in that order. Work that callbacks may add to is moved
 * out of its queue or walked by index up to a size taken beforehand.
 */
#include "engine/runtime/World.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// The pointers one collection drops, asked without reading what they point at. Sweeping the
// world's lists would otherwise read every live component and object from memory, each frame
// anything falls; a "no" here is certain, a "maybe" is settled by the flag.
class DoomedFilter {
public:
    // About 64 bits for each pointer to come, so a "maybe" stays rare (about 1 in 64) however
    // many fall in one frame: a fixed size would read ever more survivors as a battle grows.
    explicit DoomedFilter(size_t count) {
        // A power of two, so that a hash of whole bits covers the table exactly: 100 pointers get
        // 128 words, or 8192 bits, and a shift of 51 that leaves 13 bits of hash.
        size_t words = 64;
        while (words < count) words *= 2;
        bits_.assign(words, 0);
        shift_ = 64 - std::countr_zero(words * 64);
    }
    void add(const void* p) {
        const size_t h = hash(p);
        bits_[h >> 6] |= uint64_t(1) << (h & 63);
    }
    bool mayHold(const void* p) const {
        const size_t h = hash(p);
        return bits_[h >> 6] >> (h & 63) & 1u;
    }

private:
    // Keeps the top bits of the product, where a multiplicative hash mixes best; h >> 6 then picks
    // the word and h & 63 the bit, within bits_ by construction.
    size_t hash(const void* p) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> shift_);
    }
    std::vector<uint64_t> bits_;
    int shift_ = 52;
};

} // namespace

World* World::current_ = nullptr;

// Worlds stack: the newest is current, and its destructor hands the role back to the one before.
World::World() : previous_(current_) { current_ = this; }

World::~World() {
    // Tear down without lifecycle calls: the world itself is going away.
    pendingScene_.reset();
    for (Component* c : components_) c->destroyRequested_ = true;
    roots_.clear();
    // The objects go while the systems still exist and current() still answers with this world.
    objects_.clear();
    systems_.clear();
    if (current_ == this) current_ = previous_;
}

World* World::current() { return current_; }

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    // Enters as a root first; setParent then takes it off the roots through rootChanged. The
    // object belongs to objects_, and its address holds as that list grows.
    roots_.push_back(o);
    if (parent) o->transform().setParent(&parent->transform(), false);
    return o;
}

SceneObject* World::createTemplate(std::string name) {
    SceneObject* o = createObject(std::move(name));
    o->template_ = true;
    o->refreshActivity();
    return o;
}

void World::rootChanged(SceneObject* object, bool isRoot) {
    if (isRoot)
        roots_.push_back(object);
    else
        roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
}

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
    if (--world_.buildDepth_ == 0) world_.finishBuild();
}

void World::finishBuild() {
    // Taken out first, as the onCreate and onEnable calls below may open scopes of their own and
    // fill pendingBuild_ again.
    auto list = std::move(pendingBuild_);
    pendingBuild_.clear();
    for (Component* c : list)
        if (c->owner_->activeInHierarchy()) becameLive(c);
}

// Copies one object, then its children in order, noting each original and its copy in ctx for the
// later remap. The template_ flag is not copied, so a clone of a template doesn't inherit it.
SceneObject* World::cloneTree(const SceneObject& original, SceneObject* parent, CloneContext& ctx) {
    SceneObject* o = createObject(original.name(), parent);
    ctx.map(&original, o);
    o->tag_ = original.tag_;
    o->layer_ = original.layer_;
    o->activeSelf_ = original.activeSelf_;
    o->refreshActivity();
    o->transform_.localPosition_ = original.transform_.localPosition_;
    o->transform_.localRotation_ = original.transform_.localRotation_;
    o->transform_.localScale_ = original.transform_.localScale_;
    o->transform_.moved();
    for (const auto& c : original.components_) {
        auto copy = c->cloneComponent();
        ctx.map(c.get(), copy.get());
        o->attach(std::move(copy));
    }
    for (const Transform* child : original.transform_.children()) cloneTree(child->object(), o, ctx);
    return o;
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    BuildScope scope(*this);
    SceneObject* clone;
    {
        CloneContext ctx;
        // Cloned without a parent at first: were the parent inside the original, the copy would
        // join a child list that is still being walked. The remap waits until the whole tree
        // exists, since a reference may point to an object cloned later.
        clone = cloneTree(original, nullptr, ctx);
        ctx.remap();
    }
    if (parent) clone->transform().setParent(&parent->transform(), false);
    return clone;
}

SceneObject* World::instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                                SceneObject* parent) {
    // Keeps the inner instantiate from closing the outermost scope, so onCreate and onEnable
    // already see the position and rotation set below.
    BuildScope scope(*this);
    SceneObject* clone = instantiate(original, parent);
    clone->transform().setPosition(position);
    clone->transform().setRotation(rotation);
    return clone;
}

// Enters the component in all three loops; eachLive drops it from those whose hooks_ bit is
// missing. Type lists not yet made are left to ofType, which collects from components_. The
// dynamic_cast in matches needs c fully constructed.
void World::registerComponent(Component* c) {
    components_.push_back(c);
    for (auto& [type, t] : byType_)
        if (t.matches(c)) t.list.push_back(c);
    updaters_.push_back(c);
    lateUpdaters_.push_back(c);
    fixedUpdaters_.push_back(c);
    c->listed_ = Component::HookUpdate | Component::HookLateUpdate | Component::HookFixedUpdate;
}

// Adds without looking for duplicates: a hook passed here must not be in listed_ already, or the
// component would be called twice in a pass.
void World::relist(Component* c, uint8_t hook) {
    if (hook & Component::HookUpdate) updaters_.push_back(c);
    if (hook & Component::HookLateUpdate) lateUpdaters_.push_back(c);
    if (hook & Component::HookFixedUpdate) fixedUpdaters_.push_back(c);
    c->listed_ |= hook;
}

void World::becameLive(Component* c) {
    if (!c->created_) {
        c->created_ = true;
        c->onCreate();
    }
    // Tested after onCreate, which may have disabled the component or its object. The flag is set
    // before the call so that a nested becameLive can't repeat onEnable.
    if (c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy()) {
        c->enabledCalled_ = true;
        c->onEnable();
    }
    // May queue the same component twice if it goes off and on before its start; runStarts skips
    // the second entry.
    if (!c->started_) pendingStart_.push_back(c);
}

void World::stoppedLive(Component* c) {
    ++c->liveSerial_;  // drops its delayed actions
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
    }
}

// The serial ties the action to the owner's present live spell. The frame number holds it back
// until a later frame: with delay 0 in frame 10, it runs in frame 11 at the earliest.
void World::schedule(Component* owner, float delay, std::function<void()> action) {
    delayed_.push_back({Ref<Component>(owner), owner->liveSerial_, time_.time + delay, time_.frameCount, std::move(action)});
}

void World::runStarts() {
    // Components that become live during these onStart calls queue for the next frame. One skipped
    // below leaves the queue until becameLive adds it again.
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : list) {
        if (c->started_ || c->destroyRequested_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->onStart();
    }
}

template <class Fn>
void World::eachLive(std::vector<Component*>& list, uint8_t hook, Fn&& call) {
    bool prune = false;
    const size_t n = list.size();  // those added meanwhile start next frame
    // Walked by index because a call may append to this list and move its storage. Removal waits
    // until after the loop, so no entry is skipped or visited twice.
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!(c->hooks_ & hook)) {
            prune = true;
            continue;
        }
        if (!c->started_ || !c->enabled_ || !c->ownerActive_) continue;
        call(c);
        if (!(c->hooks_ & hook)) prune = true;
    }
    if (prune)
        std::erase_if(list, [hook](Component* c) {
            if (c->hooks_ & hook) return false;
            c->listed_ &= static_cast<uint8_t>(~hook);
            return true;
        });
}

void World::runDelayed() {
    const size_t n = delayed_.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        // Not due: its owner is not read yet. A call whose owner went meanwhile is dropped
        // when due all the same, as serials only grow and a destroy is never undone.
        if (time_.frameCount <= delayed_[i].frame || time_.time + 1e-9 < delayed_[i].due) continue;
        Component* c = delayed_[i].owner.get();
        if (!c || c->liveSerial_ != delayed_[i].serial || c->destroyRequested_) {
            delayed_[i].owner.reset();
            any = true;
            continue;
        }
        // Action and owner are taken out before the call. The entry stays as an empty slot, so the
        // indices hold, and the sweep at the end removes it.
        auto action = std::move(delayed_[i].action);
        delayed_[i].owner.reset();
        any = true;
        action();  // may schedule more: delayed_ may grow, so index, never hold a reference
    }
    if (any) std::erase_if(delayed_, [](const Delayed& d) { return !d.owner.tracked(); });
}

void World::tick(float realDt) {
    const float dt = realDt * timeScale_;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDt;
    time_.frameDeltaTime = dt;
    time_.deltaTime = dt;
    time_.time += dt;
    // Moves a fifth of the way to each new step: from 0.020, a frame of 0.030 gives 0.022.
    time_.smoothDeltaTime = time_.frameCount == 1 ? dt : time_.smoothDeltaTime + (dt - time_.smoothDeltaTime) * 0.2f;

    if (!timedDestroys_.empty()) {
        for (auto& [ref, due] : timedDestroys_)
            if (ref && time_.time + 1e-9 >= due) {
                // Only marks and queues, so no callback can change timedDestroys_ during this
                // loop.
                destroy(ref.get());
                ref.reset();
            }
        std::erase_if(timedDestroys_, [](const auto& e) { return !e.first; });
    }

    runStarts();

    // A long frame (a window dragged, a breakpoint) runs at most this many physics steps.
    constexpr int kMaxStepsPerFrame = 8;
    // What is left over carries to the next frame: 0.05 s at a step of 0.02 runs two steps and
    // keeps 0.01. The small tolerance stops rounding from delaying a step that is just due.
    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        accumulator_ -= time_.fixedDeltaTime;
        // Drops the backlog instead of carrying it on: a frame of 1 s runs 8 steps, so fixedTime
        // gains 0.16 s while time gains the full second.
        if (++steps > kMaxStepsPerFrame) {
            accumulator_ = 0.0;
            break;
        }
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        eachLive(fixedUpdaters_, Component::HookFixedUpdate, [](Component* c) { c->onFixedUpdate(); });
        for (auto& s : systems_) s->fixedStep(*this, time_.fixedDeltaTime);
        time_.inFixedStep = false;
        time_.deltaTime = dt;
    }

    eachLive(updaters_, Component::HookUpdate, [](Component* c) { c->onUpdate(); });
    for (auto& s : systems_) s->update(*this);
    runDelayed();
    eachLive(lateUpdaters_, Component::HookLateUpdate, [](Component* c) { c->onLateUpdate(); });
    for (auto& s : systems_) s->lateUpdate(*this);

    collectDestroyed();
    if (pendingScene_) {
        const int index = *pendingScene_;
        // Cleared before the load, so a loadScene call made during it is kept for the next frame.
        pendingScene_.reset();
        performSceneLoad(index);
    }
}

// Marks the whole subtree at once, so searches skip it from now on, but leaves queuing the top
// object to destroy.
void World::markDestroyed(SceneObject* object) {
    if (object->destroyRequested_) return;
    object->destroyRequested_ = true;
    for (auto& c : object->components_) c->destroyRequested_ = true;
    for (Transform* child : object->transform_.children()) markDestroyed(&child->object());
}

void World::destroy(SceneObject* object) {
    if (!object || object->destroyRequested_) return;
    markDestroyed(object);
    destroyObjects_.push_back(object);
}

void World::destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    component->destroyRequested_ = true;
    destroyComponents_.push_back(component);
}

void World::destroyAfter(SceneObject* object, float delay) {
    if (object) timedDestroys_.emplace_back(Ref<SceneObject>(object), time_.time + delay);
}

namespace {
void subtree(SceneObject* o, std::vector<SceneObject*>& out) {
    out.push_back(o);
    for (Transform* child : o->transform().children()) subtree(&child->object(), out);
}
} // namespace

void World::collectDestroyed() {
    // Repeats because the callbacks below may destroy more, which lands in the emptied queues.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::move(destroyObjects_);
        auto comps = std::move(destroyComponents_);
        destroyObjects_.clear();
        destroyComponents_.clear();

        std::vector<SceneObject*> doomed;
        for (SceneObject* o : objects) subtree(o, doomed);
        std::vector<Component*> ending;
        for (SceneObject* o : doomed)
            for (auto& c : o->components_) ending.push_back(c.get());
        for (Component* c : comps)
            if (!c->owner_->destroyRequested_) ending.push_back(c);

        // Every onDisable comes before the first onDestroy, and nothing in this round is freed
        // until both are done, so handlers can still reach each other's objects. The new serial
        // voids delayed actions.
        for (Component* c : ending) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
            ++c->liveSerial_;
        }
        for (Component* c : ending)
            if (c->created_) c->onDestroy();

        DoomedFilter gone(ending.size());
        for (Component* c : ending) {
            c->collected_ = true;
            gone.add(c);
        }
        auto isGone = [&gone](const Component* c) { return gone.mayHold(c) && c->collected_; };
        std::erase_if(components_, isGone);
        for (auto& [type, t] : byType_) std::erase_if(t.list, isGone);
        std::erase_if(updaters_, isGone);
        std::erase_if(lateUpdaters_, isGone);
        std::erase_if(fixedUpdaters_, isGone);
        std::erase_if(pendingStart_, isGone);
        std::erase_if(pendingBuild_, isGone);

        // Components destroyed on their own are freed here, once the lists above have let go of
        // them; the others are freed with their object.
        for (Component* c : comps) {
            if (c->owner_->destroyRequested_) continue;
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        if (!objects.empty()) {
            for (SceneObject* o : objects) {
                // Detach the top of each doomed subtree from what survives.
                if (SceneObject* p = o->parent(); p && !p->destroyRequested_) {
                    // A surviving parent would otherwise keep a pointer to freed memory. The link
                    // is cut directly, as setParent would enter the object among the roots.
                    auto& siblings = p->transform_.children_;
                    siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_), siblings.end());
                    o->transform_.parent_ = nullptr;
                    o->transform_.moved();
                }
            }
            DoomedFilter fallen(doomed.size());
            for (SceneObject* o : doomed) {
                o->collected_ = true;
                fallen.add(o);
            }
            for (SceneObject* o : doomed)
                for (auto& s : systems_) s->objectDestroyed(*this, *o);
            auto isFallen = [&fallen](const SceneObject* o) { return fallen.mayHold(o) && o->collected_; };
            std::erase_if(roots_, isFallen);
            std::erase_if(objects_, [&isFallen](const std::unique_ptr<SceneObject>& o) { return isFallen(o.get()); });
        }
    }
}

SceneObject* World::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name() != rootName || r->template_ || r->destroyRequested_) continue;
        if (slash == std::string_view::npos) return r;
        // A root without the rest of the path doesn't end the search; a later root of the same
        // name may have it. Inactive objects are found too, unlike in the tag searches.
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

std::vector<SceneObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->compareTag(tag) && o->activeInHierarchy() && !o->destroyRequested_) out.push_back(o.get());
    return out;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->compareTag(tag) && o->activeInHierarchy() && !o->destroyRequested_) return o.get();
    return nullptr;
}

std::string World::activeSceneName() const {
    return catalog_ && activeScene_ >= 0 ? catalog_->sceneName(activeScene_) : std::string{};
}

void World::loadScene(int index) { pendingScene_ = index; }

void World::loadScene(std::string_view name) {
    for (int i = 0; i < sceneCount(); ++i)
        if (catalog_->sceneName(i) == name) {
            loadScene(i);
            return;
        }
    Log::error("Scene not found: " + std::string(name));
}

// Deletes the old objects on the spot, so a component's callback has to use loadScene, which waits
// for the end of the frame.
bool World::loadSceneNow(int index) {
    performSceneLoad(index);
    return sceneError_.empty();
}

void World::performSceneLoad(int index) {
    ++sceneLoads_;
    sceneError_.clear();
    // Everything but what is kept across loads goes first, with its lifecycle.
    const auto roots = roots_;
    for (SceneObject* r : roots)
        if (!r->persistent_) destroy(r);
    collectDestroyed();
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.owner.tracked(); }),
                   delayed_.end());
    // Tested after the old scene has gone: a bad index leaves just the persistent roots, and
    // activeScene_ keeps its value.
    if (!catalog_ || index < 0 || index >= catalog_->sceneCount()) {
        sceneError_ = "no scene with index " + std::to_string(index);
        Log::error(sceneError_);
        return;
    }
    activeScene_ = index;
    // Holds back onCreate and onEnable until the scene is fully built; activeScene_ already names
    // it by then.
    BuildScope scope(*this);
    if (!catalog_->buildScene(*this, index, sceneError_)) {
        // loadSceneNow tells failure by a non-empty sceneError_, so a failed build without a
        // message gets one here.
        if (sceneError_.empty()) sceneError_ = "scene " + std::to_string(index) + " failed to build";
        Log::error(sceneError_);
    }
}

SceneObject* World::loadResource(std::string_view name) {
    return catalog_ ? catalog_->loadResource(*this, name) : nullptr;
}

} // namespace engine
