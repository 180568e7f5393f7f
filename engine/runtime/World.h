#pragma once
// The running game: the object tree, the frame loop, the clocks, delayed actions, systems
// (physics, tweens, ...) and scene loading.
//
// One frame, tick(dt): clocks advance; pending onStart calls; zero or more physics steps of
// fixedDeltaTime (each: onFixedUpdate of every live component, then the systems' fixedStep,
// which steps physics and reports triggers); onUpdate; systems' update; delayed actions that
// are due; onLateUpdate; systems' lateUpdate; then destruction and scene loads take effect.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/Time.h"

namespace engine {

class World;

// Engine services that run with the frame loop. Added to a world, owned by it.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void fixedStep(World& world, float dt) {}
    virtual void update(World& world) {}
    virtual void lateUpdate(World& world) {}
    // Called just before an object is deleted (after its components' onDestroy).
    virtual void objectDestroyed(World& world, SceneObject& object) {}
};

// Where scenes and named resources come from (the asset loader provides one).
class SceneCatalog {
public:
    virtual ~SceneCatalog() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int index) const = 0;
    // Builds scene `index` into the world; false with `error` set when it cannot.
    virtual bool buildScene(World& world, int index, std::string& error) = 0;
    // A template object for the named resource, or null.
    virtual SceneObject* loadResource(World& world, std::string_view name) { return nullptr; }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world components act in: the latest one created that still exists.
    static World* current();

    SceneObject* createObject(std::string name = "Object", SceneObject* parent = nullptr);
    // A root object that is never live, made to be cloned by instantiate.
    SceneObject* createTemplate(std::string name);
    // Clones `original` with its children and components; references inside the original's
    // subtree are pointed at the clones. Position and rotation are world values.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, const glm::vec3& position,
                             const glm::quat& rotation, SceneObject* parent = nullptr);

    // Takes effect at the end of the current frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    void destroyAfter(SceneObject* object, float delay);

    // While a scope is open, components created get their onCreate/onEnable only when the
    // outermost scope closes, so a whole tree is built before any of it runs.
    class BuildScope {
    public:
        explicit BuildScope(World& world);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // Advances the world by dt of real time times timeScale(). A scale of 0 holds the game
    // clock and the physics while per-frame work still runs (to read a pause menu's touches).
    void tick(float dt);
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }
    const Time& time() const { return time_; }
    Time& mutableTime() { return time_; }

    const std::vector<SceneObject*>& roots() const { return roots_; }
    // A root object by name, or a path from a root ("Level/Kingdom/King").
    SceneObject* find(std::string_view path) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    SceneObject* findWithTag(std::string_view tag) const;
    template <class T> std::vector<T*> findComponents() const {
        std::vector<T*> out;
        for (Component* c : ofType<T>())
            if (!c->destroyRequested_ && c->ownerActive_) out.push_back(as<T>(c));
        return out;
    }
    // Those `keep` accepts, asked first: a cheap test of the component's own fields spares
    // reading its object, where most of a big list fails it.
    template <class T, class Keep> std::vector<T*> findComponents(Keep&& keep) const {
        std::vector<T*> out;
        for (Component* c : ofType<T>())
            if (T* t = as<T>(c); keep(*t) && !c->destroyRequested_ && c->ownerActive_) out.push_back(t);
        return out;
    }
    template <class T> T* findComponent() const {
        for (Component* c : ofType<T>())
            if (!c->destroyRequested_ && c->ownerActive_) return as<T>(c);
        return nullptr;
    }
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const { return components_.size(); }

    template <class T, class... Args> T& addSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systemsByType_[std::type_index(typeid(T))] = system.get();
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T> T* system() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Scenes: loads happen at the end of the frame in which they are asked for.
    void setSceneCatalog(SceneCatalog* catalog) { catalog_ = catalog; }
    SceneCatalog* sceneCatalog() const { return catalog_; }
    int sceneCount() const { return catalog_ ? catalog_->sceneCount() : 0; }
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    void loadScene(int index);
    void loadScene(std::string_view name);
    // Loads at once (boot and tests); false with the error logged when the scene fails.
    bool loadSceneNow(int index);
    const std::string& lastSceneError() const { return sceneError_; }
    // Scene loads performed so far (tells a frame that loaded one from the others).
    uint64_t sceneLoads() const { return sceneLoads_; }
    SceneObject* loadResource(std::string_view name);

    // Wanted frame rate of a window (the headless loop ignores it).
    int targetFrameRate = 60;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct Delayed {
        Ref<Component> owner;
        uint32_t serial;
        double due;
        uint64_t frame;
        std::function<void()> action;
    };

    void registerComponent(Component* c);
    void relist(Component* c, uint8_t hook);  // back into the loops of those hooks
    void rootChanged(SceneObject* object, bool isRoot);
    void becameLive(Component* c);     // created (if not yet) and enabled as needed
    void stoppedLive(Component* c);    // its object left the active hierarchy
    void schedule(Component* owner, float delay, std::function<void()> action);
    void runStarts();
    void runDelayed();
    void collectDestroyed();
    void markDestroyed(SceneObject* object);
    SceneObject* cloneTree(const SceneObject& original, SceneObject* parent, CloneContext& ctx);
    void performSceneLoad(int index);
    void finishBuild();
    template <class Fn> void eachLive(std::vector<Component*>& list, uint8_t hook, Fn&& call);

    // Components of one type (subclasses included), in creation order. A type's list is
    // made on its first search and kept up to date from then on, so a search every frame
    // does not walk every component of the world.
    struct TypeList {
        bool (*matches)(const Component*);
        std::vector<Component*> list;
    };
    template <class T> static T* as(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    template <class T> const std::vector<Component*>& ofType() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it == byType_.end()) {
            TypeList t{[](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, {}};
            for (Component* c : components_)
                if (t.matches(c)) t.list.push_back(c);
            it = byType_.emplace(std::type_index(typeid(T)), std::move(t)).first;
        }
        return it->second.list;
    }

    static World* current_;
    World* previous_ = nullptr;

    Time time_;
    double accumulator_ = 0.0;
    float timeScale_ = 1.0f;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // creation order
    mutable std::unordered_map<std::type_index, TypeList> byType_;
    std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingBuild_;
    int buildDepth_ = 0;
    std::vector<Delayed> delayed_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<std::pair<Ref<SceneObject>, double>> timedDestroys_;
    bool anyDestroyed_ = false;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemsByType_;

    SceneCatalog* catalog_ = nullptr;
    int activeScene_ = -1;
    std::optional<int> pendingScene_;
    uint64_t sceneLoads_ = 0;
    std::string sceneError_;
};

} // namespace engine
