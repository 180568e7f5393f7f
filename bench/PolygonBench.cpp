// One territory change as a claim's end does it (polygons, slab and trigger surface), and
// the triangulation alone, for outlines of 100, 400 and 1,600 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/mesh/Triangulator.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/PolygonHelper.h"

using game::Polygon;
using game::PolygonHelper;

namespace {

// A wobbly circle, like a territory grown by many claims. The wobble is smooth: jitter at
// every point would give Clipper a local minimum per point, which real outlines do not have.
Polygon blob(int points, glm::vec3 centre, float radius, int seed) {
    engine::Random rng(seed);
    const float phase = rng.range(0.0f, 6.2831853f);
    std::vector<glm::vec3> outline;
    for (int i = 0; i < points; ++i) {
        const float a = 6.2831853f * i / points;
        const float r = radius * (1.0f + 0.06f * std::sin(5 * a + phase) + 0.03f * std::sin(13 * a - phase));
        outline.push_back(centre + glm::vec3(r * std::cos(a), 0.0f, r * std::sin(a)));
    }
    return PolygonHelper::ToPolygon(outline);
}

std::vector<glm::vec2> ground(const Polygon& poly) {
    std::vector<glm::vec2> out;
    for (const auto& p : PolygonHelper::FromPolygon(poly)) out.emplace_back(p.x, p.z);
    return out;
}

void BM_PolygonTerritoryChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Polygon old = blob(n, {0, 0, 0}, 10.0f, 1);
    // The claim: new land that starts and ends on the old territory.
    const Polygon path = blob(n, {11, 0, 0}, 4.0f, 2);
    engine::World world;
    game::MeshBuilder* builder = nullptr;
    {
        engine::World::BuildScope scope(world);
        engine::SceneObject* land = world.createObject("Territory");
        builder = land->addComponent<game::MeshBuilder>();
        builder->meshFilter = land->addComponent<engine::MeshHolder>();
        builder->meshCollider = land->addComponent<engine::MeshCollider>();
        builder->depth = 1.0f;
        builder->expandFactor = 0.5f;
    }
    for (auto _ : state) {
        Polygon united = PolygonHelper::UnionP(old, path);
        // Closing by an outward then inward offset, as the territory does.
        if (auto grown = PolygonHelper::Offset(united, 0.1))
            if (auto closed = PolygonHelper::Offset(*grown, -0.1)) united = std::move(*closed);
        auto gained = PolygonHelper::DifferenceP(united, old);
        // The slab and the trigger surface triangulate the new outline themselves.
        const auto boundary = PolygonHelper::FromPolygon(united);
        auto slab = builder->ExtrudeSurface(boundary);
        builder->FillSurface(boundary);
        benchmark::DoNotOptimize(gained);
        benchmark::DoNotOptimize(slab);
    }
}
BENCHMARK(BM_PolygonTerritoryChange)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

void BM_PolygonTriangulate(benchmark::State& state) {
    const auto outline = ground(blob(static_cast<int>(state.range(0)), {0, 0, 0}, 10.0f, 1));
    for (auto _ : state) {
        auto result = engine::Triangulator::triangulate(outline);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PolygonTriangulate)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

} // namespace
