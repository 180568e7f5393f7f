#pragma once
// A small battle in code: ground, a neutral island, the player's kingdom (with the profile,
// a 4 x 4 land around the origin and a king on a rigid body) and one rival with a king of its
// own. Kings are steered by ConstantInputs; the level is on its start screen until play().
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/ConstantInput.h"
#include "game/control/ContinuousInput.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/flow/Level.h"
#include "game/geometry/Claim.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/KingdomConfig.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace kingtest {

// An axis-aligned rectangle as a counter-clockwise outline (X right, Z up).
inline std::vector<glm::vec3> rect(float x0, float z0, float x1, float z1) {
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
}

struct Side {
    game::Kingdom* kingdom = nullptr;
    game::Territory* land = nullptr;
    game::King* king = nullptr;
    game::Claim* claim = nullptr;
    game::Player* mover = nullptr;
    game::ConstantInput* steer = nullptr;
    engine::RigidBody* body = nullptr;
};

struct KingdomScene {
    static constexpr int kArea = 7, kKing = 8, kFeet = 9, kUnit = 10;

    engine::World world;
    game::Level* level = nullptr;
    game::Kingdoms* registry = nullptr;
    Side neutral, player, rival;
    game::Me* me = nullptr;
    std::vector<std::string> events;  // every broadcast: "key source-name"
    std::vector<glm::vec3> endedPath;  // the path as "Claim.End" listeners saw it

    // Rival land and king's place are optional so tests can leave the rival out of reach.
    explicit KingdomScene(std::vector<glm::vec3> rivalLand = rect(5, -2, 9, 2), glm::vec3 rivalAt = {7, 0, 0}) {
        engine::KeyValueStore::openGlobalInMemory();
        engine::PhysicsLayers layers;
        layers.setLayerName(0, "Default");
        layers.setLayerName(kArea, "Area");
        layers.setLayerName(kKing, "King");
        layers.setLayerName(kFeet, "Feet");
        layers.setLayerName(kUnit, "Unit");
        // Only the kings' feet feel the land; kings pass through each other.
        for (int l : {0, kKing, kUnit}) layers.setLayersCollide(l, kArea, false);
        layers.setLayersCollide(kKing, kKing, false);
        layers.setLayersCollide(kFeet, kFeet, false);
        layers.setLayersCollide(kFeet, kKing, false);
        engine::PhysicsSystem::of(world).setLayers(layers);
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            events.push_back(key + " " + (source ? source->object().name() : "-"));
            if (auto* c = dynamic_cast<game::Claim*>(source); c && key == "Claim.End") endedPath = c->path;
        });

        {
            engine::World::BuildScope build(world);
            world.createObject("Main")->addComponent<game::Channel>();
            level = world.createObject("Level")->addComponent<game::Level>();
            auto* ground = world.createObject("Ground");
            ground->addComponent<engine::BoxCollider>()->size = {200, 1, 200};
            ground->transform().setPosition({0, -0.5f, 0});

            auto* kingdoms = world.createObject("Kingdoms");
            registry = kingdoms->addComponent<game::Kingdoms>();
            neutral = side(kingdoms, "Neutral", rect(-30, -30, 30, 30), nullptr);
            player = side(kingdoms, "Player", rect(-2, -2, 2, 2), &kOrigin);
            me = player.kingdom->object().addComponent<game::Me>();
            me->kingdom = player.kingdom;
            player.kingdom->object().addComponent<game::ContinuousInput>()->driver = player.steer;
            rival = side(kingdoms, "Rival", rivalLand, &rivalAt);
            registry->neutral = neutral.kingdom;
        }
        // The neutral land comes from the island builder in a level; here it is given.
        neutral.land->UpdateBounds(rect(-30, -30, 30, 30));
        events.clear();
        // The kings settle on the ground and the profile runs its first frame.
        run(0.5f);
    }

    ~KingdomScene() { game::Channel::SetObserver(nullptr); }

    void play() {
        level->StartPlaying();
        // A rival is driven by its constant input directly.
        if (rival.mover) rival.mover->input = rival.steer;
    }

    void frame() { world.tick(1.0f / 60.0f); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) frame();
    }
    // Steers one king along the ground plane until `done` holds or `limit` seconds pass.
    template <class Done> bool walk(Side& s, float dx, float dz, Done done, float limit = 10.0f) {
        s.steer->horizontalSpeed = dx;
        s.steer->verticalSpeed = dz;
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            frame();
            if (done(s.king ? s.king->transform().position() : glm::vec3(0))) return true;
        }
        return false;
    }
    void stop(Side& s) {
        s.steer->horizontalSpeed = 0;
        s.steer->verticalSpeed = 0;
    }

    std::vector<std::string> eventsWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

private:
    static inline const glm::vec3 kOrigin{0, 0, 0};

    Side side(engine::SceneObject* kingdoms, const std::string& name, const std::vector<glm::vec3>& outline,
              const glm::vec3* kingAt) {
        Side s;
        auto* root = world.createObject(name, kingdoms);
        // The kingdom sets up when created: its parts are created first.
        auto* config = world.createObject(name + "Colours", root)->addComponent<game::KingdomConfig>();
        auto* units = world.createObject(name + "Units", root)->addComponent<game::UnitManager>();

        auto* landObject = world.createObject(name + "Land", root);
        landObject->setLayer(kArea);
        auto* holder = landObject->addComponent<engine::MeshHolder>();
        auto* surface = landObject->addComponent<engine::MeshCollider>();
        surface->isTrigger = true;
        auto* builder = landObject->addComponent<game::MeshBuilder>();
        builder->meshFilter = holder;
        builder->meshCollider = surface;
        if (kingAt) {
            // The outline the level supplies, read when the kingdom sets up.
            auto outlineMesh = std::make_shared<engine::Mesh>();
            outlineMesh->vertices = outline;
            holder->setMesh(outlineMesh);
        }
        s.land = landObject->addComponent<game::Territory>();
        s.land->meshBuilder = builder;
        if (kingAt) king(s, root, name, *kingAt);
        s.kingdom = root->addComponent<game::Kingdom>();
        s.kingdom->config = config;
        s.kingdom->units = units;
        s.kingdom->territory = s.land;
        s.kingdom->king = s.king;
        return s;
    }

    void king(Side& s, engine::SceneObject* root, const std::string& name, const glm::vec3& at) {

        auto* kingObject = world.createObject(name + "King", root);
        kingObject->setLayer(kKing);
        kingObject->transform().setPosition(at + glm::vec3(0, 0.05f, 0));
        s.body = kingObject->addComponent<engine::RigidBody>();
        s.body->freezeRotationX = s.body->freezeRotationZ = true;
        auto* capsule = kingObject->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.2f;
        capsule->center = {0, 0.6f, 0};
        auto* feet = world.createObject(name + "Feet", kingObject);
        feet->setLayer(kFeet);
        auto* sphere = feet->addComponent<engine::SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.25f;
        s.mover = kingObject->addComponent<game::Player>();
        s.steer = world.createObject(name + "Steer", root)->addComponent<game::ConstantInput>();
        s.king = kingObject->addComponent<game::King>();
        s.king->type = game::Unit::Type::King;
        s.king->player = s.mover;
        s.king->marker = world.createObject(name + "Marker", kingObject);

        auto* claimObject = world.createObject(name + "Claim", kingObject);
        s.claim = claimObject->addComponent<game::Claim>();
        s.claim->owner = s.king;
        s.claim->line = claimObject->addComponent<engine::LineRenderer>();
        auto* burstObject = world.createObject(name + "Burst", claimObject);
        auto* burst = burstObject->addComponent<engine::ParticleSystem>();
        burst->bursts.push_back({});
        s.claim->burst = burst;
        s.claim->sparks = world.createObject(name + "Sparks", claimObject)->addComponent<engine::ParticleSystem>();
        s.claim->start = world.createObject(name + "Start", claimObject);
        s.claim->end = world.createObject(name + "End", claimObject);
        s.king->claim = s.claim;
    }
};

} // namespace kingtest
