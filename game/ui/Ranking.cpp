/*
 * Creates the rows once from the registry of kingdoms, then lets a timed lock space out the
 * refreshes that sort and renumber them. The rows compute their own shares and place themselves by
 * the number they are given.
 */
#include "game/ui/Ranking.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/ui/RankingElement.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Ranking, [](engine::FieldTable<Ranking>& t) {
    t.ref("rankElement", &Ranking::rankElement);
});

void Ranking::onStart() {
    rankings.clear();
    updateLock = TimedBool(0.25f, false);
    if (!rankElement) return;
    int r = 1;
    for (const engine::Ref<Kingdom>& k : Kingdoms::All()) {
        if (!k) continue;
        engine::SceneObject* row = world().instantiate(*rankElement, &object());
        RankingElement* e = row ? row->getComponent<RankingElement>() : nullptr;
        if (!e) continue;
        // The number advances only for rows really made, so skipped kingdoms leave no gap.
        e->Setup(r++, k.get());
        rankings.emplace_back(e);
    }
}

void Ranking::onUpdate() {
    updateLock.OnUpdate(world().time().deltaTime);
    if (updateLock) return;
    updateLock.Set(true);
    Refresh();
}

void Ranking::Refresh() {
    // Must come before the sort, whose comparison dereferences every row.
    std::erase_if(rankings, [](const engine::Ref<RankingElement>& e) { return !e; });
    // Largest share first; being stable, it keeps rows with equal shares from swapping places
    // between refreshes.
    std::stable_sort(rankings.begin(), rankings.end(), [](const engine::Ref<RankingElement>& a, const engine::Ref<RankingElement>& b) {
        return b->Percentage() < a->Percentage();
    });
    int r = 1;
    for (const engine::Ref<RankingElement>& e : rankings) e->PerformUpdate(r++);
}

} // namespace game
