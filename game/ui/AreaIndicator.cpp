/*
 * Shows the balance of two areas as a pair of bars and ends the level when the blue share crosses
 * a threshold. The level number fixes the thresholds once at the start; each update then eases the
 * bars, places the two marks and tests the share. The test uses the areas themselves and not the
 * eased bars, so the level can end before the bars catch up.
 */
#include "game/ui/AreaIndicator.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/canvas/CanvasImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/runtime/SceneObject.h"
#include "game/flow/Level.h"
#include "game/flow/Loader.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AreaIndicator, [](engine::FieldTable<AreaIndicator>& t) {
    t.ref("blue", &AreaIndicator::blue);
    t.ref("red", &AreaIndicator::red);
    t.field("blueArea", &AreaIndicator::blueArea).atLeast(0);
    t.field("redArea", &AreaIndicator::redArea).atLeast(0);
    t.ref("fail", &AreaIndicator::fail);
    t.ref("finish", &AreaIndicator::finish);
});

engine::Ref<AreaIndicator> AreaIndicator::_main;

AreaIndicator* AreaIndicator::main() { return _main.get(); }

// Level 1 gives 11, so the level fails at 11/40 = 0.275 and finishes at 29/40 = 0.725. From level
// 10 on it stays at 2, for 0.05 and 0.95.
int AreaIndicator::MarginTwentieths(int level) { return level >= 10 ? 2 : std::max(12 - level, 2); }

void AreaIndicator::onCreate() { _main = this; }

void AreaIndicator::onStart() {
    margin_ = MarginTwentieths(Loader::Level());
    diff = float(margin_) / 20.0f;
    if (auto* r = getComponent<engine::RectTransform>()) width = r->sizeDelta.x;
    total = blueArea + redArea;
    Ease();
}

// With no area on either side the shares are undefined: the bars stay as they are.
void AreaIndicator::Ease() {
    const float sum = blueArea + redArea;
    if (!(sum > 0.0f)) return;
    // Closes a tenth of the gap per call: from 0 toward 0.5 the fill goes to 0.05, then 0.095. The
    // pace follows the number of updates, not the time.
    if (blue) blue->fillAmount += (blueArea / sum - blue->fillAmount) * 0.1f;
    if (red) red->fillAmount += (redArea / sum - red->fillAmount) * 0.1f;
}

void AreaIndicator::onUpdate() {
    Ease();
    if (fail)
        if (auto* r = fail->rectTransform()) r->anchoredPosition.x = diff * width * 0.25f + 15.0f;
    // Puts the mark at the finish share of the width: with width 400 and diff 0.55 it stands at
    // 400 - 110 = 290, which is 0.725 * 400.
    if (finish)
        if (auto* r = finish->rectTransform()) r->anchoredPosition.x = width - width * diff * 0.5f;
    // With one area at zero the share would be 0 or 1 and end the level at once, so nothing is
    // decided until both are positive.
    if (!(blueArea > 0.0f) || !(redArea > 0.0f)) return;
    const float share = blueArea / (blueArea + redArea);
    Level* level = Level::current();
    if (!level) return;
    if (share <= FailShare()) level->Fail("Your land has shrunk too far");
    else if (share >= FinishShare()) level->Finish();
}

} // namespace game
