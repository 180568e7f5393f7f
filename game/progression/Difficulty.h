#pragma once
// Tunes one rival kingdom when play starts: its king's health, its controller's courage and
// waiting time, its spawner's gap, its mover's top speed and its capital's health. How hard
// follows the level number or, for the "diff-adaptive" test cohort, the stored win spree,
// which victories raise and defeats lower. On the first four levels it also gives the
// player's king five times its health (once per difficulty object in the level).
#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace game {

class Castle;
class KingAI;
class Player;
class Spawner;

class Difficulty : public engine::Component {
    ENGINE_COMPONENT(Difficulty)
public:
    static constexpr const char* winSpreeKey = "Difficulty.Adaptive.WinSpree";
    static constexpr const char* adaptiveCohort = "diff-adaptive";

    engine::Ref<KingAI> ai;        // the rival's controller; ai.self is the rival king
    engine::Ref<Spawner> spawner;  // the rival's soldier spawner
    engine::Ref<Player> player;    // the rival king's mover
    engine::Ref<Castle> capital;   // the rival's capital
    float winSpree = 0.0f;         // the stored spree as read at creation, never below 0
    int32_t level = 1;             // the 1-based level number, read at creation

    // The level's own weight: level / 19 + 0.5, and 1.06 past level 9.
    static float LevelFactor(int32_t level);
    // The strength c of the rivals for a level, a spree and whether the player is in the
    // adaptive cohort.
    static float Factor(int32_t level, float winSpree, bool adaptive);
    // The spree stored after a victory or a defeat on `level`.
    static float SpreeAfterVictory(int32_t level, float winSpree);
    static float SpreeAfterDefeat(int32_t level, float winSpree);

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void Subscribe(bool on);
    void AdjustDifficulty(float F);
    void HandHolding();
    void OnLevelPlaying(engine::Component* source);
    void OnLevelFinished(engine::Component* source);
    void OnLevelFailed(engine::Component* source);

    bool subscribed_ = false;
};

} // namespace game
