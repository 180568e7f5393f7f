#pragma once
// A world whose scene list is made in code: scene 0 is empty, every later scene holds one
// object with a Level. The main module is built as the boot step would, with the loader's
// settings given before it is created.
#include <functional>
#include <string>

#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/core/Channel.h"
#include "game/flow/Level.h"
#include "game/flow/Loader.h"

namespace flowtest {

class CodeCatalog : public engine::SceneCatalog {
public:
    explicit CodeCatalog(int scenes) : scenes(scenes) {}
    int sceneCount() const override { return scenes; }
    std::string sceneName(int index) const override { return "Scene " + std::to_string(index); }
    bool buildScene(engine::World& world, int index, std::string&) override {
        engine::SceneObject* o = world.createObject(sceneName(index));
        if (index > 0) o->addComponent<game::Level>();
        ++builds;
        return true;
    }
    int scenes;
    int builds = 0;
};

struct FlowWorld {
    explicit FlowWorld(int scenes) : catalog(scenes) { world.setSceneCatalog(&catalog); }

    // The main module: a channel, then a loader set up by `tune` before it is created.
    game::Loader* boot(const std::function<void(game::Loader&)>& tune = {}) {
        engine::World::BuildScope scope(world);
        engine::SceneObject* module = world.createObject("Main Module");
        module->setPersistent(true);
        module->addComponent<game::Channel>();
        auto* loader = module->addComponent<game::Loader>();
        if (tune) tune(*loader);
        return loader;
    }
    void frame() { world.tick(1.0f / 60.0f); }

    CodeCatalog catalog;
    engine::World world;
};

} // namespace flowtest
