// Per-frame cost of the runtime itself: idle components, and components that do a little work.
#include <benchmark/benchmark.h>

#include "engine/runtime/World.h"

namespace {

class IdleComponent : public engine::Component {
    ENGINE_COMPONENT(IdleComponent)
};

class Ticking : public engine::Component {
    ENGINE_COMPONENT(Ticking)
public:
    float sum = 0.0f;

protected:
    void onUpdate() override { sum += world().time().deltaTime; }
};

template <class T>
void runFrames(benchmark::State& state) {
    engine::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.createObject("o")->addComponent<T>();
    world.tick(1.0f / 60.0f);  // starts, and finds which hooks are overridden
    for (auto _ : state) world.tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RuntimeFrameIdleComponents(benchmark::State& state) { runFrames<IdleComponent>(state); }
void BM_RuntimeFrameUpdatingComponents(benchmark::State& state) { runFrames<Ticking>(state); }

} // namespace

BENCHMARK(BM_RuntimeFrameIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuntimeFrameUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);
