/*
 * Collects the marked shapes as world polygons, hides them, and reduces them step by step to a
 * single outline: merge, pick the largest, cut, grow. Only the last step touches the territory,
 * whose UpdateBounds then rebuilds the slab and walls. An early return therefore leaves the old
 * outline in place, though the shapes may already be hidden.
 */
#include "game/level/IslandBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/geometry/Territory.h"
#include "game/level/Additive.h"
#include "game/level/Subtractive.h"

namespace game {

ENGINE_REGISTER_COMPONENT(IslandBuilder, [](engine::FieldTable<IslandBuilder>& t) {
    t.ref("territory", &IslandBuilder::territory);
    t.field("offset", &IslandBuilder::offset).range(0, 5);
    t.field("additiveInset", &IslandBuilder::additiveInset).range(0, 5);
    t.field("autoBuild", &IslandBuilder::autoBuild);
    t.action("Build Island", &IslandBuilder::Build);
});

void IslandBuilder::onCreate() {
    if (autoBuild) Build();
}

std::optional<Polygon> IslandBuilder::PolygonInWorldSpace(const engine::MeshHolder& meshFilter) {
    if (!meshFilter.mesh) return std::nullopt;
    const engine::Transform& t = meshFilter.transform();
    // The shape's own scale, not its parents': shapes are authored flat under the territory.
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    const glm::vec3 scale = t.localScale();
    std::vector<glm::vec3> points;
    points.reserve(meshFilter.mesh->vertices.size());
    // Scale, then rotation, then position, as a transform applies them. Vertex order becomes
    // outline order and the triangles are not read, so the mesh must list its vertices around the
    // edge.
    for (const glm::vec3& v : meshFilter.mesh->vertices) points.push_back(position + rotation * (v * scale));
    return PolygonHelper::ToPolygon(points);
}

void IslandBuilder::Build() {
    engine::Log::info("[Island Builder] Building...");
    const double started = world().time().time;
    auto finished = [&] {
        char line[64];
        std::snprintf(line, sizeof line, "Finished in %.2fs.", world().time().time - started);
        engine::Log::info(line);
    };

    Territory* land = territory.get();
    if (!land) return;  // nothing to give the outline to
    const auto& children = land->transform().children();
    if (children.empty()) {
        finished();
        return;
    }

    std::vector<std::optional<Polygon>> additive;
    std::vector<Polygon> subtractive;
    for (const engine::Transform* child : children) {
        const engine::SceneObject& shape = child->object();
        const bool adds = shape.getComponent<Additive>() != nullptr;
        const bool cuts = shape.getComponent<Subtractive>() != nullptr;
        if (!adds && !cuts) continue;
        const engine::MeshHolder* holder = shape.getComponent<engine::MeshHolder>();
        auto poly = holder ? PolygonInWorldSpace(*holder) : std::nullopt;
        // Stops before any shape is hidden, so a failed build leaves the children as they were.
        if (!poly) {
            engine::Log::error("[Island Builder] Shape without a mesh: " + shape.name());
            return;
        }
        // Copied, not moved: a shape with both markers still needs its polygon for the next line.
        if (adds) additive.push_back(*poly);
        if (cuts) subtractive.push_back(std::move(*poly));
    }
    engine::Log::info("[Island Builder] Found Parts: " + std::to_string(additive.size()) + " Additive, " +
                      std::to_string(subtractive.size()) + " Subtractive.");

    // Copy first: deactivating a child must not disturb the walk.
    const std::vector<engine::Transform*> shapes(children.begin(), children.end());
    // Hides every child, including those without a marker that the walk above skipped.
    for (engine::Transform* child : shapes) child->object().setActive(false);

    if (additive.empty()) {
        finished();
        return;
    }

    const size_t n = additive.size();
    // Sweeps until nothing merges, because a grown polygon can reach one it has already passed. If
    // 0 and 1 both overlap only 2, then 0 passes 1 before taking in 2, and the pair is found at i
    // = 1 or in the next sweep. Each merge empties one slot, so there are at most n - 1 merges.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < n; ++i) {
            if (!additive[i]) continue;
            for (size_t k = 0; k < n; ++k) {
                if (k == i || !additive[k] || !additive[i]) continue;
                // Both orders of a pair come up, which matters because Intersects looks only for
                // vertices of its first polygon in the second.
                if (!PolygonHelper::Intersects(*additive[i], *additive[k])) continue;
                engine::Log::info(std::to_string(i) + " intersects " + std::to_string(k));
                additive[i] = PolygonHelper::UnionP(*additive[i], *additive[k]);
                additive[k].reset();
                merged = true;
            }
        }
    }

    // The largest landmass; of equal ones the first.
    const Polygon* largest = nullptr;
    // Starts below zero so that even a polygon of area 0 is chosen. A merge always leaves one of
    // its two slots filled, so largest is never null after the loop.
    float largestArea = -1.0f;
    for (const auto& a : additive)
        if (a && PolygonHelper::Area(*a) > largestArea) {
            largest = &*a;
            largestArea = PolygonHelper::Area(*a);
        }
    Polygon result = *largest;
    // The merged land before any cut or growth, kept for the inset step.
    const Polygon base = result;

    for (const Polygon& s : subtractive) {
        // Each cut works on what the previous one left. If it splits the land into areas of 6 and
        // 3, only the 6 goes on to the next cut.
        auto rest = PolygonHelper::Largest(PolygonHelper::DifferenceP(result, s));
        if (!rest) {
            engine::Log::error("[Island Builder] A subtractive shape removes all the land");
            return;
        }
        result = std::move(*rest);
    }
    if (offset > 0.0f) {
        auto grown = PolygonHelper::Offset(result, offset);
        if (!grown) return;
        result = std::move(*grown);
    }
    // Starts from the land already grown by offset, so the two distances add up.
    if (additiveInset > 0.0f) {
        auto grown = PolygonHelper::Offset(result, additiveInset);
        if (!grown) return;
        auto ring = PolygonHelper::Largest(PolygonHelper::DifferenceP(*grown, base));
        if (!ring) return;
        result = std::move(*ring);
    }

    engine::Log::info("Updating bounds...");
    static const std::string kName = "Island";
    // The name goes to the mesh builder; later updates that pass none keep it.
    land->UpdateBounds(PolygonHelper::FromPolygon(result), &kName);
    finished();
}

} // namespace game
