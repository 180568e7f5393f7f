/*
 * Fills a polygon with copies of a unit template. SpawnOn tells the observer, picks grid points
 * and hands them to Spawn, which gives each point a random heading and schedules a Create for it.
 * The template and the owner are looked up only when that delayed Create runs.
 */
#include "game/units/Spawner.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/units/Kingdom.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Spawner, [](engine::FieldTable<Spawner>& t) {
    t.base<Unit>();
    t.field("gap", &Spawner::gap).range(0.1, 4);
    t.ref("spawnUnit", &Spawner::spawnUnit);
});

void Spawner::SpawnOn(const Polygon& poly, float gapModifier, float probability) {
    if (observer) observer(poly, gapModifier, probability);
    Spawn(GenerateSpawnPositions(poly, gapModifier, probability));
}

std::vector<glm::vec3> Spawner::GenerateSpawnPositions(const Polygon& poly, float gapModifier,
                                                       float probability) const {
    std::vector<glm::vec3> result;
    const std::vector<glm::vec3> points = PolygonHelper::FromPolygon(poly);
    if (points.empty()) return result;
    float minX = points[0].x, maxX = points[0].x, minZ = points[0].z, maxZ = points[0].z;
    for (const glm::vec3& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // A gap of 1 with a modifier of 6 gives 0.6; the spacing never drops below 0.5 here.
    float g = std::max(0.5f, gap - gapModifier / 15.0f);
    // A huge outline gets a coarser grid rather than a runaway army (and a loop without end).
    const double cells = (double(maxX) - minX) / g * ((double(maxZ) - minZ) / g);
    // Written as a negated test so that a NaN count enters the branch too and leaves with no
    // points, like an infinite one. With 16384 cells at spacing 0.5 the root is 2, so g becomes
    // about 1.0001; the last factor keeps rounding from passing the cap.
    if (!(cells <= double(kMaxSpawnCells))) {
        if (!std::isfinite(cells)) return result;
        g = static_cast<float>(g * std::sqrt(cells / kMaxSpawnCells) * 1.0001);
    }
    const int nx = static_cast<int>(std::floor((maxX - minX) / g));
    const int nz = static_cast<int>(std::floor((maxZ - minZ) / g));
    // An outline narrower than one spacing on either axis yields nothing.
    if (nx <= 0 || nz <= 0) return result;
    // Centres the grid: a width of 3.2 at spacing 0.5 holds 6 points spanning 2.5, which leaves
    // 0.35 at either side.
    const float mx = ((maxX - minX) - g * static_cast<float>(nx - 1)) / 2.0f;
    const float mz = ((maxZ - minZ) - g * static_cast<float>(nz - 1)) / 2.0f;
    const float keep = MathExtensions::Clamp(probability, 0.0f, 1.0f);
    auto& random = engine::Random::global();
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            // Drawn for every cell, before the inside test, so the sequence of draws does not
            // depend on the outline.
            if (!(random.value() < keep)) continue;
            const glm::vec3 c{minX + mx + g * static_cast<float>(i), 0.0f, minZ + mz + g * static_cast<float>(j)};
            if (PolygonHelper::IsInsideOf(c, poly)) result.push_back(c);
        }
    }
    return result;
}

void Spawner::Spawn(const std::vector<glm::vec3>& positions) {
    if (positions.empty() || !isActiveAndEnabled()) return;
    auto& random = engine::Random::global();
    for (const glm::vec3& p : positions) {
        const glm::vec3 s = random.onUnitSphere();
        glm::vec3 heading{s.x, 0.0f, s.z};
        // A sphere point straight up or down has no ground direction, so +Z stands in for it.
        if (heading.x == 0.0f && heading.z == 0.0f) heading = {0.0f, 0.0f, 1.0f};
        const glm::quat rotation = engine::lookRotation(heading);
        // The point and rotation are captured by copy, as the caller's list may be gone when the
        // call runs.
        after(random.value() / 5.0f, [this, p, rotation] { Create(p, rotation); });
    }
}

void Spawner::Create(const glm::vec3& position, const glm::quat& rotation) {
    engine::SceneObject* original = spawnUnit.get();
    if (!original) return;
    // The kingdom now, not at scheduling: a building may have changed hands meanwhile.
    Kingdom* k = kingdom.get();
    engine::SceneObject* parent = k && k->units ? &k->units->object() : nullptr;
    engine::SceneObject* copy = world().instantiate(*original, position, rotation, parent);
    if (!copy) return;
    if (Unit* u = copy->getComponent<Unit>()) u->Setup(k);
}

} // namespace game
