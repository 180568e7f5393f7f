// One physics step of a busy level: 1,000 walking capsules on a triangle-mesh island, and the
// casts a frame of kings, soldiers and movers asks for (2,000 rays, 500 sphere casts).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsMeshes.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kUnits = 1000;

struct Level {
    PhysicsWorld world;
    std::vector<BodyId> units;
    size_t islandTriangles = 0;

    explicit Level(bool withLand) {
        const auto island = physics_meshes::disc(40, 0, 8, 24);
        islandTriangles = island.indices.size() / 3;
        world.addCollider({}, ColliderDesc::mesh(island.vertices, island.indices));
        if (withLand) {
            // A territory's trigger surface under everybody, on its own layer.
            const auto land = physics_meshes::disc(38, 0.01f, 8, 24);
            world.addCollider({}, ColliderDesc::mesh(land.vertices, land.indices).onLayer(7).asTrigger());
        }
        for (int i = 0; i < kUnits; ++i) {
            BodyDesc d;
            d.position = {-24 + 1.5f * (i % 32), 0.9f, -24 + 1.5f * (i / 32)};
            d.angularFactor = {0, 1, 0};
            const BodyId b = world.addBody(d);
            world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f).onLayer(8));
            units.push_back(b);
        }
        for (int i = 0; i < 50; ++i) step();  // settle onto the ground
    }

    // Movers set a horizontal velocity every step: here, a slow swirl around the centre.
    void step() {
        for (BodyId b : units) {
            const glm::vec3 p = world.position(b);
            const glm::vec3 v = glm::vec3(-p.z, 0, p.x) * 0.1f;
            world.setLinearVelocity(b, {v.x, world.linearVelocity(b).y, v.z});
        }
        world.step(kStep);
    }

    // The presence rays of kings and soldiers (horizontal, 4 long) and the movers' ground checks.
    int casts() {
        int hits = 0;
        for (int i = 0; i < 2000; ++i) {
            const BodyId self = units[i % kUnits];
            const glm::vec3 p = world.position(self) + glm::vec3(0, 0.1f, 0);
            const float a = 0.2094395f * (i % 30);
            hits += world.raycast(p, {std::cos(a), 0, std::sin(a)}, 4, {QueryFilter::kDefaultMask, true, self}).has_value();
        }
        for (int i = 0; i < 500; ++i) {
            const BodyId self = units[(i * 2) % kUnits];
            const glm::vec3 p = world.position(self) - glm::vec3(0, 0.7f, 0);  // just above the feet
            hits += world.sphereCast(p, 0.1f, {0, -1, 0}, 0.5f, {QueryFilter::kDefaultMask, true, self}).has_value();
        }
        return hits;
    }
};

void BM_PhysicsStepIsland(benchmark::State& state) {
    Level level(state.range(0) != 0);
    for (auto _ : state) level.step();
    state.counters["triangles"] = double(level.islandTriangles);
    state.SetLabel(state.range(0) ? "with a land trigger under all" : "no triggers");
}
BENCHMARK(BM_PhysicsStepIsland)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PhysicsCasts(benchmark::State& state) {
    Level level(false);
    int hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = level.casts());
    state.counters["hits"] = hits;
}
BENCHMARK(BM_PhysicsCasts)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepAndCasts(benchmark::State& state) {
    Level level(false);
    for (auto _ : state) {
        level.step();
        benchmark::DoNotOptimize(level.casts());
    }
}
BENCHMARK(BM_PhysicsStepAndCasts)->Unit(benchmark::kMillisecond);

} // namespace
