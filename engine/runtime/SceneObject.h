#pragma once
// An object of the scene tree: name, tag, layer, active flag, transform and components.
// Objects are created, cloned and destroyed through their World, which owns them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

namespace engine {

class World;

class SceneObject : public Tracked {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer < 0 ? 0 : layer > 31 ? 31 : layer; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents, and not part of a template.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Survives scene loads (only meaningful on a root object).
    bool persistent() const { return persistent_; }
    void setPersistent(bool keep) { persistent_ = keep; }
    // Templates are never live: no lifecycle calls, not found by searches; they are cloned.
    bool isTemplate() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const;

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* attach(std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object, then its parents, nearest first; active objects only.
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (o->activeInHierarchy() || o->isTemplate())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // This object and its descendants depth-first in child order.
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive, false);
        return out;
    }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive, true);
        return out.empty() ? nullptr : out.front();
    }

    // Index among the world's root objects (roots only).
    int rootIndex() const;

private:
    friend class World;
    friend class Transform;

    template <class T> void collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
        for (const Transform* child : transform_.children()) {
            child->object().collect<T>(out, includeInactive, firstOnly);
            if (firstOnly && !out.empty()) return;
        }
    }
    // Recomputes the cached hierarchy activity below this object and runs the lifecycle
    // calls for components that became live or stopped being live.
    void hierarchyActivityChanged(bool wasActive);
    void refreshActivity();

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool template_ = false;
    bool destroyRequested_ = false;
    bool collected_ = false;  // being removed from the world at the end of the frame
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::getComponent() const { return owner_->getComponent<T>(); }

} // namespace engine
