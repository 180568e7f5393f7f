#pragma once
// A level built in code: a channel, a level, the kingdom registry with a neutral kingdom and
// whatever kingdoms `populate` adds. Each kingdom has a colour scheme, a unit list, a
// territory on layer 7 with its surface builder, and a spawner that records its requests.
// Every broadcast and every log line is recorded in one list, in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Channel.h"
#include "game/flow/Level.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/Territory.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/KingdomConfig.h"
#include "game/units/Kingdoms.h"
#include "game/units/Spawner.h"
#include "game/units/UnitManager.h"

namespace unittest {

// An axis-aligned rectangle, counter-clockwise seen from above (X right, Z up).
inline std::vector<glm::vec3> rect(float x0, float z0, float x1, float z1) {
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
}

// A unit that notes its Setup calls; `registers` makes it join its new kingdom's list in
// Setup, as soldiers and towers do.
class Probe : public game::Unit {
    ENGINE_COMPONENT(Probe)
public:
    std::vector<std::string>* log = nullptr;
    bool registers = false;
    void Setup(game::Kingdom* k) override {
        Unit::Setup(k);
        if (log) log->push_back("Setup " + object().name());
        if (registers && k && k->units) k->units->Register(this);
    }
};

struct UnitWorld {
    engine::World world;
    game::Level* level = nullptr;
    game::Kingdoms* registry = nullptr;
    engine::SceneObject* kingdoms = nullptr;
    game::Kingdom* neutral = nullptr;
    std::vector<std::string> events;  // "broadcast KEY SOURCE" and "log TEXT", in order

    explicit UnitWorld(const std::function<void(UnitWorld&)>& populate = {}) {
        engine::KeyValueStore::openGlobalInMemory();
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            events.push_back("broadcast " + key + " " + (source ? source->object().name() : "-"));
        });
        sink_ = engine::Log::addSink([this](engine::LogLevel, std::string_view text) {
            events.push_back("log " + std::string(text));
        });
        {
            engine::World::BuildScope build(world);
            world.createObject("Main")->addComponent<game::Channel>();
            level = world.createObject("Level")->addComponent<game::Level>();
            kingdoms = world.createObject("Kingdoms");
            registry = kingdoms->addComponent<game::Kingdoms>();
            neutral = addKingdom("Neutral", false);
            registry->neutral = neutral;
            if (populate) populate(*this);
        }
        frame();  // the level reaches its start screen
    }
    ~UnitWorld() {
        game::Channel::SetObserver(nullptr);
        engine::Log::removeSink(sink_);
    }

    // A kingdom under the registry; with `outline`, the level supplies its land mesh.
    game::Kingdom* addKingdom(const std::string& name, bool withKing, const std::vector<glm::vec3>& outline = {}) {
        engine::SceneObject* root = world.createObject(name, kingdoms);
        auto* k = root->addComponent<game::Kingdom>();
        k->config = world.createObject(name + " Colours", root)->addComponent<game::KingdomConfig>();
        k->units = world.createObject(name + " Units", root)->addComponent<game::UnitManager>();

        engine::SceneObject* land = world.createObject(name + " Land", root);
        land->setLayer(game::Unit::kTerritoryLayer);
        auto* holder = land->addComponent<engine::MeshHolder>();
        auto* surface = land->addComponent<engine::MeshCollider>();
        surface->isTrigger = true;
        auto* builder = land->addComponent<game::MeshBuilder>();
        builder->meshFilter = holder;
        builder->meshCollider = surface;
        if (!outline.empty()) {
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->vertices = outline;
            holder->setMesh(mesh);
        }
        auto* t = land->addComponent<game::Territory>();
        t->meshBuilder = builder;
        t->spawner = world.createObject(name + " Spawner", root)->addComponent<game::Spawner>();
        k->territory = t;
        if (withKing) {
            engine::SceneObject* kingObject = world.createObject(name + " King", root);
            auto* king = kingObject->addComponent<game::King>();
            king->type = game::Unit::Type::King;
            k->king = king;
        }
        return k;
    }

    void frame() { world.tick(1.0f / 60.0f); }
    void play() { level->StartPlaying(); }

    // The recorded entries that start with `prefix`, in order.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    // Position of the first entry equal to `entry`, or -1.
    int indexOf(const std::string& entry) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == entry) return static_cast<int>(i);
        return -1;
    }

private:
    int sink_ = -1;
};

} // namespace unittest
