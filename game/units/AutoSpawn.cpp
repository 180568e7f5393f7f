/*
 * Turns a mesh outline into a fixed world polygon at creation, then asks the spawner for a wave on
 * it whenever the hold runs out during play. Without a mesh the polygon stays empty and no wave
 * comes.
 */
#include "game/units/AutoSpawn.h"

#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/units/Spawner.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AutoSpawn, [](engine::FieldTable<AutoSpawn>& t) {
    t.ref("meshFilter", &AutoSpawn::meshFilter);
    t.ref("spawner", &AutoSpawn::spawner);
    t.field("autoSpawnProbability", &AutoSpawn::autoSpawnProbability);
    t.field("autoSpawnDuration", &AutoSpawn::autoSpawnDuration).atLeast(0);
});

void AutoSpawn::onCreate() {
    const glm::vec3 origin = transform().position();
    const engine::MeshHolder* holder = meshFilter.get();
    const engine::MeshPtr mesh = holder ? holder->mesh : nullptr;
    if (!mesh || mesh->vertices.empty()) return;
    // The object's scale counts, its rotation does not.
    const glm::vec3 scale = transform().localScale();
    std::vector<glm::vec3> outline;
    outline.reserve(mesh->vertices.size());
    // Worked per axis: origin x 10, scale x 2 and vertex x 1 give 12.
    for (const glm::vec3& v : mesh->vertices) outline.push_back(origin + v * scale);
    bounds_.emplace(outline);
    polygon_ = PolygonHelper::ToPolygon(outline);
    // The random part adds up to half a second, so a base of 5 waits 5 to 5.5 seconds.
    holdSpawning = TimedBool(autoSpawnDuration + 0.5f * engine::Random::global().value(), true);
}

void AutoSpawn::onUpdate() {
    Level* level = Level::current();
    if (!level || !level->isPlaying()) return;
    if (autoSpawnProbability > 0.0f && !holdSpawning && !polygon_.empty()) {
        if (Spawner* s = spawner.get()) s->SpawnOn(polygon_, 0.0f, autoSpawnProbability);
        holdSpawning = TimedBool(autoSpawnDuration + 0.5f * engine::Random::global().value(), true);
    }
    // Counted down only while the level plays, and after the test above, so a wave comes on the
    // update after the hold ends.
    holdSpawning.OnUpdate(world().time().deltaTime);
}

} // namespace game
