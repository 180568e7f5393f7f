#pragma once
// Behaviour attached to an object. The world calls the lifecycle hooks in this order:
// onCreate (once, when first live), onEnable/onDisable, onStart (once, before the first
// per-frame call), then each frame onFixedUpdate per physics step (followed by trigger
// notifications), onUpdate, onLateUpdate; onDestroy last.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/runtime/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;

class Component : public Tracked {
public:
    // Per-frame hooks the class may override; a hook found not overridden is never called again.
    enum Hook : uint8_t { HookUpdate = 1, HookLateUpdate = 2, HookFixedUpdate = 4 };

    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its object active in the hierarchy (and created).
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyRequested_; }

    template <class T> T* getComponent() const;

    // Runs `action` once, `delay` seconds of game time from now, from the frame loop; dropped
    // if this component is destroyed or its object stops being active before then. Does
    // nothing unless this component is active and enabled now. A delay of 0 runs next frame.
    void after(float delay, std::function<void()> action);

    virtual std::unique_ptr<Component> cloneComponent() const = 0;
    virtual const char* typeName() const = 0;

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    // The base versions only note that the class does not override them, so the world stops
    // calling them: an override must never call the base version.
    virtual void onUpdate() { hooks_ &= ~HookUpdate; }
    virtual void onLateUpdate() { hooks_ &= ~HookLateUpdate; }
    virtual void onFixedUpdate() { hooks_ &= ~HookFixedUpdate; }
    // Stops or resumes the calls of an overridden hook: a component with nothing to do each
    // frame for now leaves the frame's loop (one resumed joins its end).
    void setHook(Hook hook, bool on);
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onDestroy() {}

private:
    friend class SceneObject;
    friend class World;
    friend class PhysicsSystem;  // delivers trigger notifications

    SceneObject* owner_ = nullptr;
    World* world_ = nullptr;      // the owner's, kept here: most hooks ask for it first
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
    bool destroyRequested_ = false;
    bool collected_ = false;      // being removed from the world's lists at the end of the frame
    bool ownerActive_ = true;     // its object's activeInHierarchy, kept here: the frame's loops ask it
    uint8_t hooks_ = HookUpdate | HookLateUpdate | HookFixedUpdate;
    uint8_t listed_ = 0;          // the world's hook lists it is in
    uint32_t liveSerial_ = 0;     // moves on whenever the component stops being live
};

// Declares the clone and type name of a concrete component class.
#define ENGINE_COMPONENT(Type)                                                                  \
public:                                                                                         \
    std::unique_ptr<::engine::Component> cloneComponent() const override {                      \
        return std::make_unique<Type>(*this);                                                   \
    }                                                                                           \
    const char* typeName() const override { return #Type; }                                    \
    static constexpr const char* staticTypeName() { return #Type; }                            \
                                                                                                \
private:

} // namespace engine
