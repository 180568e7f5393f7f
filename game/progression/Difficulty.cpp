/*
 * Scales a rival's stats at the moment play starts and keeps a win spree in the key-value store
 * between levels. Creation reads the level and the spree; the "Level.Playing" message then
 * combines LevelFactor and Factor into multipliers for whichever of the referenced components are
 * set. The finished and failed messages write the next spree, which takes effect when another
 * Difficulty is created. Scaling multiplies the values already present, so it must run once per
 * level: a second run would compound.
 */
#include "game/progression/Difficulty.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/services/Cohort.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/KingAI.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/core/MathExtensions.h"
#include "game/flow/Loader.h"
#include "game/progression/Me.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Spawner.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Difficulty, [](engine::FieldTable<Difficulty>& t) {
    t.ref("ai", &Difficulty::ai);
    t.ref("spawner", &Difficulty::spawner);
    t.ref("player", &Difficulty::player);
    t.ref("capital", &Difficulty::capital);
});

namespace {
constexpr float kHandHolding = 5.0f;  // the player's king's health on the first levels
constexpr int32_t kLastHandHeldLevel = 4;

// The shortest text that reads back as the same float.
std::string text(float v) {
    char buffer[32];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This libc++ (the browser build's) has no floating-point to_chars: the fewest digits
    // that read back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough to identify any float, so the loop ends with an exact
        // text for finite values.
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    return buffer;
#else
    // to_chars writes no terminating zero, so the string is built from the returned end.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
#endif
}

// The maximum is set first, so the health setter already sees the new limit and the unit starts
// full.
void setHealth(Unit& unit, float maxHealth) {
    unit.maxHealth = maxHealth;
    unit.health(maxHealth);
}
}  // namespace

float Difficulty::LevelFactor(int32_t level) {
    // Rises from about 0.55 at level 1 to 0.97 at level 9, then steps to a constant 1.06 from
    // level 10.
    return level > 9 ? 1.06f : static_cast<float>(level) / 19.0f + 0.5f;
}

float Difficulty::Factor(int32_t level, float winSpree, bool adaptive) {
    // Integer division: levels up to 5 give 0, level 6 gives 1 and level 10 gives 3.
    const float base = static_cast<float>(std::max(level - 4, 1) / 2);
    const float l = static_cast<float>(level);
    const float x = adaptive ? winSpree * 8.0f + base : 20.0f * l * l + base;
    // The logarithm tames the growth. At level 10 a spree of 2 gives x = 19 and c of about 4.5;
    // outside the adaptive cohort x = 2003 and c is about 13.8.
    return std::log(x * x * 0.25f + 1.0f);
}

float Difficulty::SpreeAfterVictory(int32_t level, float winSpree) {
    if (level <= 5) return winSpree;
    // The level is a floor: at level 10 a spree of 4 gives max(7, 10) = 10, and a spree of 8 gives
    // 13.
    return std::max(winSpree * 1.5f + 1.0f, static_cast<float>(level));
}

float Difficulty::SpreeAfterDefeat(int32_t level, float winSpree) {
    // At level 12 a spree of 20 falls to 4, and one of 8 to 1. The integer level / 10 is the
    // floor, so the result is not negative for valid levels.
    return std::max(winSpree * 0.25f - 1.0f, static_cast<float>(level / 10));
}

void Difficulty::onCreate() {
    level = Loader::Level();
    winSpree = std::max(0.0f, engine::KeyValueStore::global().getFloat(winSpreeKey, 0.0f));
}

void Difficulty::onStart() { Subscribe(true); }

void Difficulty::onDestroy() { Subscribe(false); }

void Difficulty::Subscribe(bool on) {
    // Makes repeated calls harmless, and lets onDestroy run without effect on an object that never
    // started.
    if (on == subscribed_) return;
    subscribed_ = on;
    auto apply = on ? &Channel::Subscribe : &Channel::Unsubscribe;
    apply("Level.Finished", Response::Of(this, &Difficulty::OnLevelFinished));
    apply("Level.Playing", Response::Of(this, &Difficulty::OnLevelPlaying));
    apply("Level.Failed", Response::Of(this, &Difficulty::OnLevelFailed));
}

void Difficulty::OnLevelPlaying(engine::Component*) {
    AdjustDifficulty(LevelFactor(level));
    if (level <= kLastHandHeldLevel) HandHolding();
}

void Difficulty::AdjustDifficulty(float F) {
    engine::Log::info(engine::Cohort::query());
    const bool adaptive = engine::Cohort::query() == adaptiveCohort;
    if (adaptive)
        engine::Log::info("[Difficulty] Level: " + std::to_string(level) + " | Wins: " + text(winSpree));
    else
        engine::Log::info("[Difficulty] Level: " + std::to_string(level) + " ");
    const float c = Factor(level, winSpree, adaptive);
    engine::Log::info("[Difficulty] Factor: " + text(c) + " ");

    if (KingAI* controller = ai.get()) {
        // For c = 13.8 and F = 1.06 the king's health grows about 8.4 times. Waiting time and gap
        // are divided instead, so a larger factor shortens them, and F below 1 can lengthen them.
        if (King* king = controller->self.get()) setHealth(*king, king->maxHealth * (c * 0.5f + 1.0f) * F);
        controller->courage = controller->courage * (c / 60.0f + 0.8f) * F;
        controller->waitTime = controller->waitTime / ((c / 50.0f + 1.0f) * F);
    }
    if (Spawner* s = spawner.get()) s->gap = s->gap / ((c / 50.0f + 0.95f) * F);
    if (Player* mover = player.get()) mover->maximumSpeed = mover->maximumSpeed * (c / 100.0f + 0.5f) * F;
    if (Castle* castle = capital.get())
        setHealth(*castle, castle->maxHealth + 20.0f * static_cast<float>(level) * F);

    // Play after the start differs from run to run, however the level was built.
    engine::Random::global().setSeed(MathExtensions::Round(world().time().time * 100.0));
}

void Difficulty::HandHolding() {
    Me* me = Me::me();
    King* king = me && me->kingdom ? me->kingdom->king.get() : nullptr;
    if (king) setHealth(*king, king->maxHealth * kHandHolding);
}

void Difficulty::OnLevelFinished(engine::Component*) {
    if (level <= 5) return;  // the early levels leave the spree alone
    engine::KeyValueStore::global().setFloat(winSpreeKey, SpreeAfterVictory(level, winSpree));
}

void Difficulty::OnLevelFailed(engine::Component*) {
    // Unlike victories, defeats count on the early levels too. The new value comes from the spree
    // read at creation, so a repeated message stores the same number.
    engine::KeyValueStore::global().setFloat(winSpreeKey, SpreeAfterDefeat(level, winSpree));
}

}  // namespace game
