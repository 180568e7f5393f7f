// The army's cost per frame: 250, 1,000, 2,000 and 5,000 soldiers of four kingdoms fighting on
// the third starter level (a 30 x 22 island with a hill), headless. One iteration is one whole
// frame of the game: logic, physics steps, navigation. Fallen soldiers are replaced between
// frames (outside the timing) so the count holds. Peak memory is the process's high-water
// mark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/units/Castle.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/Soldier.h"
#include "game/units/Spawner.h"
#include "game/units/UnitManager.h"

namespace {

long peakKilobytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

int soldiersOf(const game::Kingdom& k) {
    int n = 0;
    for (const auto& u : *k.units)
        if (auto* s = dynamic_cast<game::Soldier*>(u.get()); s && !s->dying()) ++n;
    return n;
}

// Tops each kingdom up to `each` soldiers in a band on its side of the island's centre, so
// the four bands meet in the middle.
void reinforce(const std::vector<game::Kingdom*>& sides, int each) {
    for (size_t i = 0; i < sides.size(); ++i) {
        game::Kingdom& k = *sides[i];
        const int missing = each - soldiersOf(k);
        if (missing <= 0) continue;
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides.size()) + 0.785f;
        const glm::vec3 c{std::cos(angle) * 5.0f, 0, std::sin(angle) * 4.0f};
        // Wide enough for the count at the template's spacing.
        const float half = std::sqrt(static_cast<float>(missing)) * k.territory->spawner->gap * 0.5f + 0.5f;
        const std::vector<glm::vec3> box{c + glm::vec3(-half, 0, -half), c + glm::vec3(half, 0, -half),
                                         c + glm::vec3(half, 0, half), c + glm::vec3(-half, 0, half)};
        auto points = k.territory->spawner->GenerateSpawnPositions(game::PolygonHelper::ToPolygon(box), 0, 1);
        if (static_cast<int>(points.size()) > missing) points.resize(static_cast<size_t>(missing));
        k.territory->spawner->Spawn(points);
    }
}

// Capitals stand inside the bands; mended between frames, no side falls and the fight goes on.
void holdCapitals(const std::vector<game::Kingdom*>& sides) {
    for (game::Kingdom* k : sides)
        if (k->capital) k->capital->health(k->capital->maxHealth);
}

// Every soldier's place and health, hashed (FNV-1a over the bits).
unsigned long long battleHash(const std::vector<game::Kingdom*>& sides) {
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    for (game::Kingdom* k : sides)
        for (const auto& u : *k->units)
            if (auto* s = dynamic_cast<game::Soldier*>(u.get())) {
                const glm::vec3 p = s->transform().position();
                mix(p.x);
                mix(p.y);
                mix(p.z);
                mix(s->health());
            }
    return h;
}

void BM_ArmyFrame(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    game::SimOptions o;
    o.assets = std::string(CROWNLAND_SOURCE_DIR) + "/assets";
    o.level = 3;
    o.seed = 5;
    game::SimDriver sim(o);
    if (sim.boot() != 0) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) sim.frame();
    std::vector<game::Kingdom*> sides;
    for (const auto& k : game::Kingdoms::All())
        if (k) sides.push_back(k.get());
    const int each = total / static_cast<int>(sides.size());
    reinforce(sides, each);
    for (int i = 0; i < 60; ++i) {  // they arrive and close in
        sim.frame();
        holdCapitals(sides);
    }

    double live = 0;
    int frames = 0;
    for (auto _ : state) {
        sim.frame();
        state.PauseTiming();
        int n = 0;
        for (auto* k : sides) n += soldiersOf(*k);
        live += n;
        ++frames;
        if (frames % 30 == 0) reinforce(sides, each);
        holdCapitals(sides);
        state.ResumeTiming();
    }
    // ARMY_HASH prints a hash of the battle: a change meant to leave results alone must leave it.
    if (std::getenv("ARMY_HASH")) std::fprintf(stderr, "army hash %d: %016llx\n", total, battleHash(sides));
    state.counters["soldiers"] = frames ? live / frames : 0;
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}
// ARMY_FRAMES sets how many frames are timed: a few are enough under a profiler.
int timedFrames() {
    const char* s = std::getenv("ARMY_FRAMES");
    const int n = s ? std::atoi(s) : 0;
    return n > 0 ? n : 300;
}
BENCHMARK(BM_ArmyFrame)->Arg(250)->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(timedFrames())->Unit(benchmark::kMillisecond);

} // namespace
