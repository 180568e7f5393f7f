#include "game/units/Spawner.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Spawner, [](engine::FieldTable<Spawner>& t) {
    t.base<Unit>();
    t.field("gap", &Spawner::gap).range(0.1, 4);
    t.ref("spawnUnit", &Spawner::spawnUnit);
});

void Spawner::SpawnOn(const Polygon& poly, float gapModifier, float probability) {
    requests.push_back({poly, gapModifier, probability});
}

} // namespace game
