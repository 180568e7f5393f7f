// Closing one claim as the game does it: Claim::End on a trail of 100, 400 and 1,600 points
// whose loop takes a piece of each of four neighbouring kingdoms. Measured: the join with
// its closing, the four subtractions, every slab and trigger-surface rebuild and every
// "Territory.Update" listener (the profile's purse, each claim's copy of its land).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Channel.h"
#include "game/geometry/Claim.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/KingdomConfig.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace {

constexpr float kTau = 6.2831853f;

std::vector<glm::vec3> square(glm::vec3 c, float half) {
    return {c + glm::vec3(-half, 0, -half), c + glm::vec3(half, 0, -half), c + glm::vec3(half, 0, half),
            c + glm::vec3(-half, 0, half)};
}

// Out of the home square, round at radius 10 through the four neighbours, and back in.
std::vector<glm::vec3> trail(int n) {
    std::vector<glm::vec3> out;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float r = 4.0f + 6.0f * std::min({1.0f, 10.0f * t, 10.0f * (1.0f - t)});
        const float a = 0.95f * kTau * t;
        out.emplace_back(r * std::cos(a), 0.0f, r * std::sin(a));
    }
    return out;
}

struct Side {
    game::Kingdom* kingdom = nullptr;
    game::Territory* land = nullptr;
    game::Claim* claim = nullptr;
    std::vector<glm::vec3> outline;
};

struct Battle {
    engine::World world;
    Side home;
    std::vector<Side> neighbours;

    Battle() {
        engine::KeyValueStore::openGlobalInMemory();
        {
            engine::World::BuildScope build(world);
            world.createObject("Main")->addComponent<game::Channel>();
            auto* kingdoms = world.createObject("Kingdoms");
            auto* registry = kingdoms->addComponent<game::Kingdoms>();
            Side neutral = side(kingdoms, "Neutral", square({0, 0, 0}, 30), false);
            registry->neutral = neutral.kingdom;
            home = side(kingdoms, "Home", square({0, 0, 0}, 5), true);
            auto* me = home.kingdom->object().addComponent<game::Me>();
            me->kingdom = home.kingdom;
            for (int i = 0; i < 4; ++i) {
                const float a = kTau * (0.125f + 0.25f * static_cast<float>(i));
                neighbours.push_back(side(kingdoms, "Rival " + std::to_string(i),
                                          square({10 * std::cos(a), 0, 10 * std::sin(a)}, 2), true));
            }
        }
        world.tick(1.0f / 60.0f);  // the profile subscribes before its first frame
    }

    // Every land back to its outline, and an open trail of n points on the home king.
    void reset(const std::vector<glm::vec3>& path) {
        home.land->UpdateBounds(home.outline);
        for (Side& s : neighbours) s.land->UpdateBounds(s.outline);
        home.claim->Begin(path.front());
        // Set directly: the walk that records it is not what is measured.
        home.claim->path = path;
    }

private:
    Side side(engine::SceneObject* kingdoms, const std::string& name, std::vector<glm::vec3> outline, bool withKing) {
        Side s;
        s.outline = std::move(outline);
        auto* root = world.createObject(name, kingdoms);
        auto* config = world.createObject("Config", root)->addComponent<game::KingdomConfig>();
        auto* units = world.createObject("Units", root)->addComponent<game::UnitManager>();
        auto* landObject = world.createObject("Territory", root);
        landObject->setLayer(7);
        auto* holder = landObject->addComponent<engine::MeshHolder>();
        auto* surface = landObject->addComponent<engine::MeshCollider>();
        surface->isTrigger = true;
        auto* builder = landObject->addComponent<game::MeshBuilder>();
        builder->meshFilter = holder;
        builder->meshCollider = surface;
        builder->depth = 0.4f;
        builder->expandFactor = 0.25f;
        auto outlineMesh = std::make_shared<engine::Mesh>();
        outlineMesh->vertices = s.outline;
        holder->setMesh(outlineMesh);
        s.land = landObject->addComponent<game::Territory>();
        s.land->meshBuilder = builder;
        game::King* king = nullptr;
        if (withKing) {
            auto* kingObject = world.createObject("King", root);
            king = kingObject->addComponent<game::King>();
            king->type = game::Unit::Type::King;
            s.claim = world.createObject("Claim", kingObject)->addComponent<game::Claim>();
            s.claim->owner = king;
            king->claim = s.claim;
        }
        s.kingdom = root->addComponent<game::Kingdom>();
        s.kingdom->config = config;
        s.kingdom->units = units;
        s.kingdom->territory = s.land;
        s.kingdom->king = king;
        return s;
    }
};

void BM_ClaimEnd(benchmark::State& state) {
    const std::vector<glm::vec3> path = trail(static_cast<int>(state.range(0)));
    Battle battle;
    float gained = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        battle.reset(path);
        const float before = battle.home.land->area();
        state.ResumeTiming();
        battle.home.claim->End(*battle.home.land);
        gained = battle.home.land->area() - before;
    }
    int cut = 0;  // neighbours that lost a piece and live on
    for (const Side& s : battle.neighbours) cut += s.kingdom->enabled() && s.land->area() > 1.0f && s.land->area() < 15.0f;
    state.counters["gain"] = gained;
    state.counters["cut"] = cut;
    if (cut != 4 || gained < 100.0f) state.SkipWithError("the claim did not take a piece of all four neighbours");
}
BENCHMARK(BM_ClaimEnd)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

} // namespace
