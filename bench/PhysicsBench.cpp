// One physics step of a busy level: 1,000 walking capsules on a triangle-mesh island, and the
// casts a frame of kings, soldiers and movers asks for (2,000 rays, 500 sphere casts).
// Then the army: 1,000 soldiers with their blade triggers fighting in two crowded battles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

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

// ---- the army ---------------------------------------------------------------------------------

namespace {

// Layer numbers and the collision matrix of the project data.
constexpr int kDefault = 0, kArea = 7, kUnit = 8, kKing = 9, kKingTrigger = 10;

PhysicsLayers projectLayers() {
    PhysicsLayers l;
    l.setLayerName(kArea, "Area");
    l.setLayerName(kUnit, "Unit");
    l.setLayerName(kKing, "King");
    l.setLayerName(kKingTrigger, "KingTrigger");
    const int ignored[][2] = {{kArea, kArea}, {kUnit, kArea}, {kKing, kArea}, {kKingTrigger, kDefault},
                              {kKingTrigger, kKing}, {kKingTrigger, kUnit}, {kKingTrigger, kKingTrigger}};
    for (const auto& p : ignored) l.setLayersCollide(p[0], p[1], false);
    return l;
}

// Four kingdoms of 250 soldiers on a 42 m island, each with its land (a trigger mesh) and its
// king. Kingdoms 0 and 1 fight at (0, -8), 2 and 3 at (0, 8): every soldier runs at the
// battle point, so two dense crowds push into each other. Each soldier is a capsule with a
// sphere trigger in front (its blade); a stab or a hit pins it (kinematic) for 0.3 s.
struct Army {
    static constexpr int kSoldiers = 1000;
    static constexpr int kGroups = 4;
    static constexpr float kSpeed = 2.5f;

    struct Soldier {
        BodyId body;
        glm::vec2 battle{0.0f};  // where it runs
        int pinned = 0;          // steps left as kinematic
    };

    PhysicsWorld world;
    std::vector<Soldier> soldiers;
    std::vector<BodyId> kings;
    uint32_t seed = 12345;
    int stepCount = 0;
    long overlaps = 0;  // trigger overlaps now, from the enter and exit events
    long events = 0;

    float random() {  // 0..1, the same sequence every run
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }

    Army() {
        world.setLayers(projectLayers());
        const auto island = physics_meshes::disc(21, 0, 10, 32);
        world.addCollider({}, ColliderDesc::mesh(island.vertices, island.indices));
        const glm::vec2 homes[kGroups] = {{-9, -8}, {9, -8}, {-9, 8}, {9, 8}};
        for (int g = 0; g < kGroups; ++g) {
            const glm::vec2 h = homes[g];
            const auto land = physics_meshes::grid(h.x - 8, h.y - 7, h.x + 8, h.y + 7, 0.01f, 6);
            world.addCollider({}, ColliderDesc::mesh(land.vertices, land.indices).onLayer(kArea).asTrigger());

            BodyDesc k;
            k.position = {h.x * 1.6f, 0.9f, h.y};
            k.angularFactor = {0, 1, 0};
            const BodyId king = world.addBody(k);
            world.addCollider(king, ColliderDesc::capsule(0.3f, 1.8f).onLayer(kKing));
            world.addCollider(king, ColliderDesc::sphere(0.3f).at({0, -0.6f, 0}).onLayer(kKingTrigger).asTrigger());
            kings.push_back(king);

            for (int i = 0; i < kSoldiers / kGroups; ++i) {
                BodyDesc d;
                d.position = {h.x - 5 + 0.65f * (i % 16), 0.6f, h.y - 5 + 0.65f * (i / 16)};
                d.angularFactor = {0, 1, 0};
                const BodyId b = world.addBody(d);
                world.addCollider(b, ColliderDesc::capsule(0.25f, 1.2f).onLayer(kUnit));
                world.addCollider(b, ColliderDesc::sphere(0.3f).at({0, 0, 0.4f}).onLayer(kUnit).asTrigger());
                const glm::vec2 battle{random() * 2 - 1, (g < 2 ? -8.0f : 8.0f) + random() * 2 - 1};
                soldiers.push_back({b, battle, 0});
            }
        }
        for (int i = 0; i < 300; ++i) step();  // march and meet
    }

    // What the soldiers' steering and combat ask of the physics every step.
    void step() {
        for (int n = 0; n < 20; ++n) {  // about one stab or hit per soldier a second
            Soldier& s = soldiers[size_t(random() * kSoldiers) % kSoldiers];
            if (s.pinned == 0) world.setKinematic(s.body, true);
            s.pinned = 15;
        }
        for (Soldier& s : soldiers) {
            if (s.pinned > 0) {
                if (--s.pinned == 0) world.setKinematic(s.body, false);
                continue;
            }
            const glm::vec3 p = world.position(s.body);
            glm::vec3 want(s.battle.x - p.x, 0, s.battle.y - p.z);
            const float len = glm::length(want);
            want = len > 1e-5f ? want / len * kSpeed : glm::vec3(0.0f);
            const glm::vec3 v = world.linearVelocity(s.body);
            const glm::vec3 h = glm::mix(glm::vec3(v.x, 0, v.z), want, 0.1f);
            world.setLinearVelocity(s.body, {h.x, v.y, h.z});
            if (glm::dot(h, h) > 1e-6f)
                world.setRotation(s.body, glm::quatLookAt(-glm::normalize(h), glm::vec3(0, 1, 0)));
        }
        world.step(kStep);
        ++stepCount;
        for (const TriggerEvent& e : world.triggerEvents()) overlaps += e.kind == TriggerEvent::Kind::Enter ? 1 : -1;
        events += long(world.triggerEvents().size());
    }

    // One frame's casts: 20 soldiers re-plan (a ring of 15 rays, 5 long, at units and kings),
    // the kings look around (30 repair rays and 30 enemy rays each) and check the ground, and a
    // few sphere casts.
    // `fans`: each ring is cast as one fan rather than ray by ray.
    int casts(bool fans) {
        int hits = 0;
        const uint32_t units = (1u << kUnit) | (1u << kKing);
        std::vector<glm::vec3> ring;
        for (int i = 0; i < 15; ++i) ring.push_back({std::cos(6.2831855f / 15 * i), 0, std::sin(6.2831855f / 15 * i)});
        for (int n = 0; n < 20; ++n) {
            const Soldier& s = soldiers[size_t((stepCount * 20 + n) * 37) % kSoldiers];
            const glm::vec3 p = world.position(s.body) - glm::vec3(0, 0.5f, 0);
            const QueryFilter filter(units, true, s.body);
            if (fans) {
                for (const auto& hit : world.raycastFan(p, ring, 5, filter)) hits += hit.has_value();
            } else {
                for (const glm::vec3& dir : ring) hits += world.raycast(p, dir, 5, filter).has_value();
            }
        }
        for (BodyId king : kings) {
            const glm::vec3 p = world.position(king) - glm::vec3(0, 0.9f, 0);
            for (int i = 0; i < 30; ++i) {
                const float a = 0.20943952f * i;
                const glm::vec3 dir{std::cos(a), 0, std::sin(a)};
                hits += world.raycast(p + glm::vec3(0, 1, 0), dir, 1.5f, {units | 1u, true, king}).has_value();
                hits += world.raycast(p + glm::vec3(0, 0.1f, 0), dir, 4, {1u << kUnit, true, king}).has_value();
            }
            hits += world.boxCast(p + glm::vec3(0, 0.2f, 0), {0.1f, 0, 0.1f}, glm::quat(1, 0, 0, 0), {0, -1, 0}, 0.5f,
                                  {QueryFilter::kDefaultMask, true, king}).has_value();
        }
        for (int n = 0; n < 5; ++n) {
            const Soldier& s = soldiers[size_t(n * 211) % kSoldiers];
            hits += world.sphereCast(world.position(s.body), 0.3f, {1, 0, 0}, 3, {units, true, s.body}).has_value();
        }
        ++stepCount;
        return hits;
    }
};

void BM_PhysicsArmyStep(benchmark::State& state) {
    Army army;
    const long before = army.events;
    const int steps = army.stepCount;
    for (auto _ : state) army.step();
    state.counters["triggerOverlaps"] = double(army.overlaps);
    state.counters["events/step"] = double(army.events - before) / std::max(1, army.stepCount - steps);
}
BENCHMARK(BM_PhysicsArmyStep)->Unit(benchmark::kMillisecond);

void BM_PhysicsArmyCasts(benchmark::State& state) {
    Army army;
    int hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = army.casts(state.range(0) != 0));
    state.counters["hits"] = hits;
    state.SetLabel(state.range(0) ? "rings as fans" : "ray by ray");
}
BENCHMARK(BM_PhysicsArmyCasts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
