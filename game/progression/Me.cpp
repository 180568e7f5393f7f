/*
 * Turns channel messages about territory, soldiers and level flow into gold, statistics and input
 * changes for one kingdom. Creation loads the purse and opens a fresh record; start takes the
 * territory's area as a baseline, blocks the king's input and subscribes. From then on territory
 * gains reach the purse through AddGold, while purchases go through Spend; both store the new
 * amount before they broadcast "Me.Gold", so listeners read the current purse. "Level.Playing"
 * hands over the real input, and "Level.Finished" shows the winnings and removes the king's open
 * claim.
 */
#include "game/progression/Me.h"
#include "game/units/Soldier.h"

#include "game/progression/Upgrades.h"

#include <algorithm>
#include <limits>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/ContinuousInput.h"
#include "game/control/DisabledInput.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/core/MathExtensions.h"
#include "game/geometry/Claim.h"
#include "game/geometry/Territory.h"
#include "game/flow/LevelPresenter.h"
#include "game/ui/HapticEngine.h"
#include "game/ui/SoundBoard.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Me, [](engine::FieldTable<Me>& t) {
    t.ref("kingdom", &Me::kingdom);
    t.ref("goldBurst", &Me::goldBurst);
    t.field("keyPrefix", &Me::keyPrefix);
    t.ref("upgrades", &Me::upgrades);
});

engine::Ref<Me> Me::_me;

Me* Me::me() { return _me.get(); }

namespace {
constexpr float kAreaDisplayUnit = 124.32f;  // square feet per square world unit on the end screen
constexpr float kLeastPaidGain = 0.25f;

// Sums are formed in 64 bits and clamped here, so a purse of 2147483600 plus 100 stops at
// 2147483647 instead of overflowing.
int32_t saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

King* kingOf(const Kingdom* k) { return k ? k->king.get() : nullptr; }
} // namespace

void Me::onCreate() {
    _me = this;
    // A store without this key starts the purse at 50. The key includes keyPrefix, so another
    // prefix means a separate purse.
    _gold = engine::KeyValueStore::global().getInt(goldKey(), 50);
    stats = Empty();
}

void Me::onStart() {
    Territory* land = kingdom ? kingdom->territory.get() : nullptr;
    // The starting land becomes the baseline; from a baseline of 0 the first territory update
    // would pay for all of it.
    _area = land ? land->area() : 0.0f;
    auto* none = object().addComponent<DisabledInput>();
    if (King* king = kingOf(kingdom.get()))
        if (king->player) king->player->input = none;
    Channel::Subscribe("Territory.Update", Response::Of(this, &Me::OnTerritoryUpdate));
    Channel::Subscribe("Soldier.Enlist", Response::Of(this, &Me::OnSoldierEnlist));
    Channel::Subscribe("Soldier.Die", Response::Of(this, &Me::OnSoldierDie));
    Channel::Subscribe("Level.Finished", Response::Of(this, &Me::OnLevelFinished));
    Channel::Subscribe("Level.Playing", Response::Of(this, &Me::OnLevelPlaying));
}

void Me::onDestroy() {
    // Each pair must match its subscription in onStart, or the channel would keep a response to a
    // destroyed object.
    Channel::Unsubscribe("Territory.Update", Response::Of(this, &Me::OnTerritoryUpdate));
    Channel::Unsubscribe("Soldier.Enlist", Response::Of(this, &Me::OnSoldierEnlist));
    Channel::Unsubscribe("Soldier.Die", Response::Of(this, &Me::OnSoldierDie));
    Channel::Unsubscribe("Level.Finished", Response::Of(this, &Me::OnLevelFinished));
    Channel::Unsubscribe("Level.Playing", Response::Of(this, &Me::OnLevelPlaying));
    // Every change is already stored; this keeps the teardown write for a store that refused one.
    engine::KeyValueStore::global().setInt(goldKey(), _gold);
    if (Upgrades* store = upgrades.get()) store->Save();
}

// Both AddGold and Spend change the purse through this setter, which keeps memory and store in
// step.
void Me::gold(int32_t value) {
    _gold = value;
    engine::KeyValueStore::global().setInt(goldKey(), _gold);
}

void Me::AddGold(int32_t amount, const glm::vec3&) {
    HapticEngine::ImpactFeedbackRigid();
    if (amount > 0) SoundBoard::Play(SoundBoard::Cue::Coin, 0.6f);
    gold(saturated(int64_t{_gold} + amount));
    // AddBurst also sends the "Me.Gold" message, so AddGold needs no broadcast of its own; Spend
    // shows no burst and sends it itself.
    AddBurst(amount);
}

bool Me::Spend(int32_t amount) {
    if (_gold < amount) return false;
    gold(saturated(int64_t{_gold} - amount));
    Channel::Broadcast("Me.Gold", this);
    return true;
}

Stats Me::Empty() const {
    Stats s;
    s.startTime = static_cast<float>(world().time().time);
    return s;
}

Stats Me::GetStats() {
    stats.SetTime(static_cast<float>(world().time().time));
    // Only the copy is converted. Scaling the record itself would multiply the area again at each
    // call; 10 units of land read as 1243.2 here.
    Stats copy = stats;
    copy.area *= kAreaDisplayUnit;
    return copy;
}

void Me::AddBurst(int32_t amount) {
    if (engine::ParticleSystem* b = goldBurst.get(); b && !b->bursts.empty()) {
        auto& burst = b->bursts.front();
        // Four particles a cycle and one cycle for every four gold: 10 gold gives 2 cycles, and
        // amounts under 4 still give one.
        burst.minCount = burst.maxCount = 4;
        burst.cycleCount = std::max(1, amount / 4);
        b->play();
    }
    Channel::Broadcast("Me.Gold", this);
}

void Me::OnTerritoryUpdate(engine::Component* source) {
    Territory* land = kingdom ? kingdom->territory.get() : nullptr;
    // The message arrives for any territory, so other kingdoms' updates are dropped here.
    if (!land || source != land) return;
    const float diff = land->area() - _area;
    if (diff > kLeastPaidGain) {
        King* king = kingOf(kingdom.get());
        AddGold(MathExtensions::Round(diff), king ? king->position() : glm::vec3(0.0f));
        stats.area += diff;
    }
    // The baseline moves even when nothing was paid. Gains of 0.25 or less therefore never add up
    // to a payment, and land lost and retaken pays again: 100 to 90 and back to 100 pays 10.
    _area = land->area();
}

void Me::OnSoldierEnlist(engine::Component* source) {
    auto* soldier = dynamic_cast<Unit*>(source);
    if (soldier && soldier->isCitizen(kingdom.get())) ++stats.enlisted;
}

void Me::OnSoldierDie(engine::Component* source) {
    auto* soldier = dynamic_cast<Unit*>(source);
    if (!soldier) return;
    if (soldier->isCitizen(kingdom.get())) {
        ++stats.casualities;
    } else if (soldier->target && soldier->target->isCitizen(kingdom.get())) {
        ++stats.kills;
        if (auto* fallen = dynamic_cast<Soldier*>(soldier)) fallen->DropLoot();
    }
}

void Me::OnLevelFinished(engine::Component*) {
    // The winnings are the purse now less the purse at play start, held at 0 in case more was
    // spent than earned. This comes before the king check, so the text shows even without a king.
    if (LevelPresenter* ui = LevelPresenter::active())
        ui->ShowEndDetail("+" + std::to_string(std::max(0, _gold - _goldAtPlay)) + " gold won");
    King* king = kingOf(kingdom.get());
    if (!king || !king->claim) return;
    // After victory no claim of the player may close.
    Claim* claim = king->claim.get();
    claim->Kill(true);
    world().destroy(claim);
}

void Me::OnLevelPlaying(engine::Component*) {
    King* king = kingOf(kingdom.get());
    if (!king || !king->player) return;
    // Replaces the DisabledInput set in onStart, which has kept the king still until now.
    king->player->input = getComponent<ContinuousInput>();
    _goldAtPlay = _gold;
}

} // namespace game
