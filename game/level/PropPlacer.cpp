/*
 * On start, takes the neutral kingdom's territory as the area, asks GenerateSpawnPositions for
 * points and instantiates a randomly picked template at each, turned by a random yaw. The points
 * come from a one-unit grid over the polygon's bounds, thinned by chance, jittered and tested
 * against an inset outline. Both steps draw from the global random generator, so its state at that
 * moment decides the layout.
 */
#include "game/level/PropPlacer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "game/core/MathExtensions.h"
#include "game/core/RandomExtensions.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PropPlacer, [](engine::FieldTable<PropPlacer>& t) {
    t.field("props", &PropPlacer::props);
    t.ref("area", &PropPlacer::area);
    t.field("density", &PropPlacer::density).range(0, 1);
});

void PropPlacer::onStart() {
    if (Kingdom* island = Kingdoms::Neutral()) area = island->territory.get();
    if (props.empty()) return;
    engine::Random& random = engine::Random::global();
    for (const glm::vec3& p : GenerateSpawnPositions()) {
        const engine::Ref<engine::SceneObject> pick = RandomExtensions::RandomPick(props);
        const float yaw = random.value() * 360.0f;
        if (const engine::SceneObject* original = pick.get())
            world().instantiate(*original, p, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)), &object());
    }
}

std::vector<glm::vec3> PropPlacer::GenerateSpawnPositions() {
    std::vector<glm::vec3> out;
    const Territory* land = area.get();
    if (!land || land->polygon().empty()) return out;
    const float A = PolygonHelper::Area(land->polygon());

    // The boundary points are the polygon's (the territory keeps them together).
    const std::vector<glm::vec3> boundary = PolygonHelper::FromPolygon(land->polygon());
    glm::vec3 lo = boundary.front(), hi = lo;
    for (const glm::vec3& p : boundary) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const int nx = static_cast<int>(std::floor(hi.x - lo.x));
    const int nz = static_cast<int>(std::floor(hi.z - lo.z));
    // The fraction left over shifts the grid: a width of 10.4 gives 10 columns, the first 0.4 in
    // from lo.x.
    const float fx = (hi.x - lo.x) - static_cast<float>(nx);
    const float fz = (hi.z - lo.z) - static_cast<float>(nz);
    const auto inner = PolygonHelper::Offset(land->polygon(), -kShoreMargin);
    // The chance below divides by A, so a zero area must leave here, as must an island with no
    // inset outline.
    if (nx <= 0 || !inner || A <= 0.0f) return out;

    engine::Random& random = engine::Random::global();
    // At density 0.2 an area of 300 gives 6 / 300 = 0.02 a cell; an area under 6 is clamped to
    // certainty.
    const float chance = MathExtensions::Clamp(density * kPropsPerDensity / A, 0.0f, 1.0f);
    const glm::vec3 origin = transform().position();
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            if (!(random.value() < chance)) continue;
            const glm::vec2 u = random.insideUnitCircle();
            const glm::vec3 q = glm::vec3(lo.x + fx + float(i), 0.0f, lo.z + fz + float(j)) + glm::vec3(u.x, 0.0f, u.y) / 3.0f;
            // The outline is tested in the polygon's own coordinates, after the jitter, so the
            // placer's position is added only to accepted points.
            if (PolygonHelper::IsInsideOf(q, *inner)) out.push_back(q + origin);
        }
    }
    return out;
}

} // namespace game
