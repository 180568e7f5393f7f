// Navigation per frame with a level's worth of soldiers: each re-plans about every 0.8 s toward
// one of four kings walking circles on a 40 x 40 island with a few buildings, under the level's
// budget of 150 search iterations a frame, and moves by its desired velocity as its body
// would. Timed: the navigation system's update alone. And the surface's build time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/navigation/NavScene.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kReplanFrames = 48;  // 0.8 s

void buildings(navtest::NavScene& s) {
    s.building({-8, 1.5f, -8}, {3, 3, 3});
    s.building({8, 1.5f, -6}, {4, 3, 2});
    s.building({0, 1.5f, 0}, {4, 3, 4});
    s.building({-7, 1.5f, 9}, {2, 3, 5});
    s.building({9, 1.5f, 8}, {3, 3, 3});
}

glm::vec3 king(int k, int frame) {
    const float a = frame * kFrame * 0.5f + k * 1.5707963f;
    const float r = 6.0f + 4.0f * k;
    return {r * std::cos(a), 0, r * std::sin(a)};
}

void BM_NavigationFrame(benchmark::State& state) {
    navtest::NavScene s;
    buildings(s);
    if (!s.surface->build()) {
        state.SkipWithError("surface build failed");
        return;
    }
    NavigationSystem& nav = s.nav();
    const int count = int(state.range(0));
    std::vector<NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
        // Spread on a jittered grid over the island, clear of the buildings' middles.
        const float x = -18.0f + 36.0f * float((i * 37) % 97) / 96.0f, z = -18.0f + 36.0f * float((i * 61) % 89) / 88.0f;
        agents.push_back(s.agent({x, 0, z}));
    }
    int frame = 0;
    auto step = [&] {
        for (int i = 0; i < count; ++i) {
            NavAgent* a = agents[size_t(i)];
            if ((frame + i) % kReplanFrames == 0) a->setDestination(king(i % 4, frame));
            a->transform().translate(a->desiredVelocity() * kFrame);
        }
        ++frame;
    };
    for (int i = 0; i < 4 * kReplanFrames; ++i) {  // into the steady state
        step();
        nav.update(s.world);
    }
    double completed = 0, iterations = 0, waiting = 0, withPath = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step();
        state.ResumeTiming();
        nav.update(s.world);
        state.PauseTiming();
        completed += nav.lastFrame().completed;
        iterations += nav.lastFrame().iterations;
        waiting += nav.lastFrame().waiting;
        for (NavAgent* a : agents) withPath += a->hasPath();
        state.ResumeTiming();
    }
    const double frames = double(state.iterations());
    state.counters["paths/frame"] = completed / frames;
    state.counters["iters/frame"] = iterations / frames;
    state.counters["queued"] = waiting / frames;
    state.counters["withPath%"] = 100.0 * withPath / frames / count;
    state.counters["polys"] = nav.surfacePolygonCount();
}

void BM_NavigationSurfaceBuild(benchmark::State& state) {
    navtest::NavScene s(float(state.range(0)) / 2);
    buildings(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.surface->build());
    state.counters["polys"] = s.nav().surfacePolygonCount();
}

} // namespace

BENCHMARK(BM_NavigationFrame)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationSurfaceBuild)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond);
