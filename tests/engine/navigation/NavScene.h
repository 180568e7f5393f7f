/*
 * Constructing a NavScene sets up the world but leaves the surface unbuilt, so a test can add
 * buildings first and then call surface->build() itself. Agents are placed with agent(), and
 * tick() advances the world in fixed steps, during which path requests are served.
 */
#pragma once
// A small level for navigation tests and benchmarks: a flat island slab (a visible mesh, top at
// y = 0) on the "Area" layer, a sea floor box level with it, box buildings, and the surface.
#include <cmath>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/World.h"

namespace navtest {

constexpr int kArea = 7;

// A square slab [-half, half]^2: top at y = 0 facing up, bottom at -depth facing down, and
// upright sides, as a territory's visible mesh is.
inline engine::MeshPtr slab(float half, float depth = 1.5f, int n = 8) {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "Island";
    std::vector<uint32_t> tris;
    // The top grid comes first, then the bottom one. depth must not be 0, because y == 0 below is
    // what tells the two faces apart when winding them.
    for (float y : {0.0f, -depth}) {
        const uint32_t base = uint32_t(m->vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) m->vertices.push_back({-half + 2 * half * i / n, y, -half + 2 * half * j / n});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // b is one step along x from a, c one step along z. a, c, b turns z toward x,
                // whose cross product is +y (up); a, b, c is the reverse and faces down.
                const uint32_t a = base + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                if (y == 0.0f) tris.insert(tris.end(), {a, c, b, b, c, d});
                else tris.insert(tris.end(), {a, b, c, b, d, c});
            }
    }
    // With n = 8 each grid has 9 * 9 = 81 vertices, so the bottom starts at index 81.
    const uint32_t top = 0, bottom = uint32_t((n + 1) * (n + 1));
    auto ring = [n](uint32_t base, int k) {  // the k-th rim vertex, counter-clockwise
        // Each side owns the corner it starts from, so no corner is visited twice. For n = 8, k =
        // 10 gives side 1, t = 2: i = 8, j = 2, index base + 26.
        const int side = k / n, t = k % n;
        int i = 0, j = 0;
        if (side == 0) i = t, j = 0;
        else if (side == 1) i = n, j = t;
        else if (side == 2) i = n - t, j = n;
        else i = 0, j = n - t;
        return base + uint32_t(j * (n + 1) + i);
    };
    // One outward-facing quad per rim step, reusing the grids' vertices. The modulo joins the last
    // step to vertex 0 and closes the wall.
    for (int k = 0; k < 4 * n; ++k) {
        const uint32_t a = ring(top, k), b = ring(top, (k + 1) % (4 * n)), c = ring(bottom, k), d = ring(bottom, (k + 1) % (4 * n));
        tris.insert(tris.end(), {a, b, c, b, d, c});
    }
    m->subMeshes = {std::move(tris)};
    m->recalculateBounds();
    m->markChanged();
    return m;
}

struct NavScene {
    engine::World world;
    // Plain pointers into world; nothing here resets them when a test destroys an object.
    engine::SceneObject* island = nullptr;
    engine::NavSurface* surface = nullptr;
    std::vector<engine::SceneObject*> buildings;

    explicit NavScene(float half = 20.0f) {
        engine::SceneObject* sea = world.createObject("Sea Floor");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, level with the island.
        sea->transform().setPosition({0, -0.5f, 0});
        sea->addComponent<engine::BoxCollider>()->size = {400, 1, 400};

        island = world.createObject("Island");
        island->setLayer(kArea);
        island->addComponent<engine::MeshHolder>()->setMesh(slab(half));

        surface = world.createObject("Level")->addComponent<engine::NavSurface>();
        engine::NavigationSystem::of(world).setPathfindingBudget(150);
    }

    // The position is the box's centre: a building 3 high stands on the ground with centre.y =
    // 1.5.
    engine::SceneObject* building(glm::vec3 centre, glm::vec3 size) {
        engine::SceneObject* b = world.createObject("Building");
        b->transform().setPosition(centre);
        b->addComponent<engine::BoxCollider>()->size = size;
        buildings.push_back(b);
        return b;
    }

    engine::NavAgent* agent(glm::vec3 at) {
        engine::SceneObject* o = world.createObject("Soldier");
        o->transform().setPosition(at);
        return o->addComponent<engine::NavAgent>();
    }

    engine::NavigationSystem& nav() { return engine::NavigationSystem::of(world); }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.tick(1.0f / 60.0f);
    }
};

} // namespace navtest
