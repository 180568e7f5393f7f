#include "game/units/KingdomConfig.h"

#include <memory>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"

namespace game {

ENGINE_REGISTER_COMPONENT(KingdomConfig, [](engine::FieldTable<KingdomConfig>& t) {
    t.field("color", &KingdomConfig::colorTint).range(0, 1);
    t.field("area", &KingdomConfig::areaTint).range(0, 1);
    t.field("line", &KingdomConfig::lineTint).range(0, 1);
    t.field("trail", &KingdomConfig::trailTint).range(0, 1);
    t.field("symbol", &KingdomConfig::symbol);
    t.field("displayName", &KingdomConfig::displayName);
});

namespace {
// Made on first use and kept: every holder of the kingdom's colour shares the one material,
// so a change (the area's texture) shows everywhere at once.
const engine::MaterialPtr& shared(engine::MaterialPtr& slot, const glm::vec4& tint, const std::string& name) {
    if (!slot) {
        slot = std::make_shared<engine::Material>();
        slot->name = name;
        slot->color = tint;
        slot->transparent = tint.a < 1.0f;
    }
    return slot;
}
}  // namespace

const engine::MaterialPtr& KingdomConfig::color() { return shared(color_, colorTint, object().name() + " Color"); }
const engine::MaterialPtr& KingdomConfig::area() { return shared(area_, areaTint, object().name() + " Area"); }
const engine::MaterialPtr& KingdomConfig::line() { return shared(line_, lineTint, object().name() + " Line"); }
const engine::MaterialPtr& KingdomConfig::trail() { return shared(trail_, trailTint, object().name() + " Trail"); }

} // namespace game
