/*
 * Setup binds the row to a kingdom and subscribes it to kingdom destruction; from then on
 * PerformUpdate rewrites rank and score and moves the row among its siblings. The enabled flag
 * marks a live row: the destruction handler clears it, which stops later updates while the fold
 * animation plays.
 */
#include "game/ui/RankingElement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/TextFormat.h"
#include "engine/runtime/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/Channel.h"
#include "game/geometry/Territory.h"
#include "game/ui/Flag.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RankingElement, [](engine::FieldTable<RankingElement>& t) {
    t.ref("rank", &RankingElement::rank);
    t.ref("label", &RankingElement::label);
    t.ref("score", &RankingElement::score);
    t.ref("flag", &RankingElement::flag);
});

float RankingElement::Percentage() const {
    const Kingdom* neutral = Kingdoms::Neutral();
    if (!kingdom || !kingdom->territory || !neutral || !neutral->territory) return 0.0f;
    // The neutral kingdom's territory serves as the area of the whole island.
    const float island = neutral->territory->area();
    // Written this way round so that a NaN area is turned away along with zero and negative ones.
    if (!(island > 0.0f)) return 0.0f;
    // Half the island shows as 0.51, and the clamp gives a full 1 from about 98 percent.
    const float share = kingdom->territory->area() * 1.02f / island;
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
}

void RankingElement::Setup(int r, Kingdom* k) {
    kingdom = k;
    if (rank) rank->text = std::to_string(r) + ".";
    if (label && k) label->text = k->Name();
    if (score) score->text = engine::TextFormat::P0(Percentage());
    if (flag && k) flag->Show(*k);
    // The flag keeps a repeated Setup from subscribing twice.
    if (!subscribed_) Channel::Subscribe("Kingdom.Destroy", Response::Of(this, &RankingElement::OnKingdomDestroy));
    subscribed_ = true;
}

void RankingElement::PerformUpdate(int r) {
    if (!enabled()) return;
    if (rank) rank->text = std::to_string(r) + ".";
    if (score) score->text = engine::TextFormat::P0(Percentage());
    // Ranks count from 1 and sibling places from 0.
    transform().setSiblingIndex(r - 1);
}

void RankingElement::OnKingdomDestroy(engine::Component* source) {
    // The channel carries the end of any kingdom, so others are filtered out here.
    if (!kingdom || source != kingdom.get() || !enabled()) return;
    setEnabled(false);
    auto& tweens = engine::TweenSystem::of(world());
    // Ends tweens already running on the row so that they do not compete with the fold.
    tweens.kill(&object());
    tweens.scaleY(object(), 0.0f, 0.3f);
}

void RankingElement::onDestroy() {
    if (subscribed_) Channel::Unsubscribe("Kingdom.Destroy", Response::Of(this, &RankingElement::OnKingdomDestroy));
}

} // namespace game
