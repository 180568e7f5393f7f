// Per-frame cost of the tween system: position tweens running on many objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"

namespace {

void BM_TweenFrameMoving(benchmark::State& state) {
    engine::World world;
    engine::TweenSystem& tweens = engine::TweenSystem::of(world);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* o = world.createObject("o");
        // Endless yoyo, so every measured frame has all of them running.
        tweens.move(*o, {static_cast<float>(i), 1.0f, 5.0f}, 2.0f)
            .setEase(engine::Ease::InOutSine)
            .setLoops(-1, engine::LoopType::Yoyo);
    }
    world.tick(1.0f / 60.0f);
    for (auto _ : state) world.tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}

// The same world without tweens: what the frame costs anyway.
void BM_TweenFrameBaseline(benchmark::State& state) {
    engine::World world;
    engine::TweenSystem::of(world);
    for (int i = 0; i < state.range(0); ++i) world.createObject("o");
    world.tick(1.0f / 60.0f);
    for (auto _ : state) world.tick(1.0f / 60.0f);
}

// Making and finishing tweens: 1,000 half-second tweens started at once, played out.
void BM_TweenCreateAndPlayOut(benchmark::State& state) {
    engine::World world;
    engine::TweenSystem& tweens = engine::TweenSystem::of(world);
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(world.createObject("o"));
    for (auto _ : state) {
        for (engine::SceneObject* o : objects) tweens.moveLocal(*o, {1.0f, 0.0f, 0.0f}, 0.5f);
        for (int f = 0; f < 31; ++f) world.tick(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_TweenFrameMoving)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenFrameBaseline)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenCreateAndPlayOut)->Arg(1000)->Unit(benchmark::kMicrosecond);
