/*
 * Collects world-space geometry from the scene, has NavMeshBuilder turn it into navigation data
 * and installs that in the world's NavigationSystem. build() drives this: gather() passes three
 * kinds of component through counts() and appends them with addMesh or addBox. The component is
 * installed as the surface's source, and built() and onDestroy() compare against that source, so a
 * surface installed by another component is left alone.
 */
#include "engine/navigation/NavSurface.h"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(NavSurface, [](FieldTable<NavSurface>& t) {
    t.layers("layerMask", &NavSurface::layerMask);
    t.field("agentRadius", &NavSurface::agentRadius).range(0, 5);
    t.field("agentHeight", &NavSurface::agentHeight).range(0.1, 10);
    t.field("agentMaxClimb", &NavSurface::agentMaxClimb).range(0, 5);
    t.field("agentMaxSlope", &NavSurface::agentMaxSlope).range(0, 90);
    t.field("cellSize", &NavSurface::cellSize).range(0.02, 2);
    t.field("cellHeight", &NavSurface::cellHeight).range(0.01, 2);
});

namespace {

// The shift binds before the `&`: for layer 3 and mask 8, 8 >> 3 & 1 is 1, so the object counts.
// Layers must stay below 32, the width of the mask.
bool counts(const Component& c, uint32_t mask) {
    const SceneObject& o = c.object();
    return c.enabled() && (mask >> o.layer() & 1u) && !o.getComponentInParent<RigidBody>();
}

// Convex hull of points in x/z (monotone chain).
std::vector<glm::vec2> hull(std::vector<glm::vec2> p) {
    // Sorting by x, then z, lets the first loop build one chain from left to right and the second
    // build the other on the way back.
    std::sort(p.begin(), p.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for both chains before the repeated point is cut.
    std::vector<glm::vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // p must not be empty; addBox passes eight points. t keeps the second chain from popping
    // points of the first.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The second chain ends on the starting point, so that repeat is dropped. An upright box gives
    // four distinct points, each twice, and leaves four; points on one line leave two.
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

// All or nothing: a single index out of range leaves out the whole mesh, so no half-added geometry
// remains in g.
void addMesh(NavGeometry& g, const Mesh& mesh, const glm::mat4& toWorld, const SceneObject& owner) {
    const std::vector<uint32_t> tris = mesh.allIndices();
    for (uint32_t i : tris)
        if (i >= mesh.vertices.size()) {
            Log::warning("Navigation surface: mesh \"" + mesh.name + "\" of \"" + owner.name() + "\" names vertex " +
                         std::to_string(i) + " of " + std::to_string(mesh.vertices.size()) + "; left out");
            return;
        }
    std::vector<glm::vec3> world;
    world.reserve(mesh.vertices.size());
    for (const glm::vec3& v : mesh.vertices) world.emplace_back(toWorld * glm::vec4(v, 1.0f));
    // Cuts indices that do not fill a triangle, 8 becoming 6. Leftovers would shift every triangle
    // added later and put `blocking` out of step.
    g.add(world, std::vector<uint32_t>(tris.begin(), tris.end() - tris.size() % 3), false);
}

void addBox(NavGeometry& g, const BoxCollider& box) {
    const glm::mat4 toWorld = box.transform().localToWorldMatrix();
    // A negative size would otherwise mirror the corners.
    const glm::vec3 half = glm::abs(box.size) * 0.5f;
    std::vector<glm::vec3> corners;
    std::vector<glm::vec2> footprint;
    NavGeometry::Solid solid;
    solid.minY = 1e30f;
    solid.maxY = -1e30f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the side in x, y and z, so corner 5 is +x, -y, +z. The face
        // list below depends on this numbering.
        const glm::vec3 local = box.center + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        const glm::vec3 w(toWorld * glm::vec4(local, 1.0f));
        corners.push_back(w);
        footprint.emplace_back(w.x, w.z);
        solid.minY = std::min(solid.minY, w.y);
        solid.maxY = std::max(solid.maxY, w.y);
    }
    // Six faces as two triangles each; all of them block, so their winding does not matter.
    g.add(corners, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}, true);
    solid.outline = hull(std::move(footprint));
    // A box whose footprint collapses to a line encloses no floor; its faces still block.
    if (solid.outline.size() >= 3) g.solids.push_back(std::move(solid));
}

} // namespace

NavGeometry NavSurface::gather() const {
    NavGeometry g;
    World& w = world();
    for (MeshHolder* h : w.findComponents<MeshHolder>())
        if (h->mesh && counts(*h, layerMask)) addMesh(g, *h->mesh, h->transform().localToWorldMatrix(), h->object());
    for (MeshCollider* c : w.findComponents<MeshCollider>())
        if (c->mesh() && !c->isTrigger && counts(*c, layerMask))
            addMesh(g, *c->mesh(), c->transform().localToWorldMatrix(), c->object());
    for (BoxCollider* b : w.findComponents<BoxCollider>())
        if (!b->isTrigger && counts(*b, layerMask)) addBox(g, *b);
    return g;
}

NavMeshBuilder::Settings NavSurface::settings() const {
    // Filled by position, and all six are floats, so a changed field order in Settings would still
    // compile but mix up the values.
    return {agentRadius, agentHeight, agentMaxClimb, agentMaxSlope, cellSize, cellHeight};
}

bool NavSurface::build() {
    const std::string who = "Navigation surface \"" + object().name() + "\": ";
    NavMeshBuilder::Result result = NavMeshBuilder::build(gather(), settings());
    if (!result.ok()) {
        Log::error(who + result.error);
        return false;
    }
    if (!NavigationSystem::of(world()).installSurface(std::move(result), this)) {
        Log::error(who + "the navigation data was refused");
        return false;
    }
    return true;
}

bool NavSurface::built() const {
    const NavigationSystem* system = world().system<NavigationSystem>();
    return system && system->surfaceSource() == this;
}

void NavSurface::onDestroy() {
    // Skipped when another component's surface has replaced this one.
    if (auto* system = world().system<NavigationSystem>(); system && system->surfaceSource() == this) system->removeSurface();
}

} // namespace engine
