#pragma once
// The player's profile, on the player's kingdom object: names the player's kingdom, keeps the
// gold purse in the store, counts the running level's statistics and hands the player's king
// its input (none before play, the profile object's ContinuousInput once playing).
//
// The purse is written to the store on every change, so a killed process loses nothing.
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"
#include "game/progression/Stats.h"

namespace game {

class Kingdom;
class Upgrades;

class Me : public engine::Component {
    ENGINE_COMPONENT(Me)
public:
    // The current profile: the latest one created that still exists.
    static Me* me();

    engine::Ref<Kingdom> kingdom;
    engine::Ref<engine::ParticleSystem> goldBurst;
    engine::Ref<Upgrades> upgrades;
    float _area = 0.0f;  // the player's territory area last seen
    Stats stats;
    std::string keyPrefix = "RC1.2-0";

    int32_t gold() const { return _gold; }
    // "Me.Gold." + keyPrefix.
    std::string goldKey() const { return "Me.Gold." + keyPrefix; }

    // focus: where the gold was collected (the purse itself ignores it).
    void AddGold(int32_t amount, const glm::vec3& focus);
    // False, with nothing changed, when the purse holds less than amount.
    bool Spend(int32_t amount);
    // Play time brought up to date; area in the end screen's display unit.
    Stats GetStats();

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void gold(int32_t value);
    Stats Empty() const;
    void AddBurst(int32_t amount);
    void OnTerritoryUpdate(engine::Component* source);
    void OnSoldierEnlist(engine::Component* source);
    void OnSoldierDie(engine::Component* source);
    void OnLevelFinished(engine::Component* source);
    void OnLevelPlaying(engine::Component* source);

    int32_t _gold = 0;
    int32_t _goldAtPlay = 0;  // the purse when play began, for the gold the level brought
    static engine::Ref<Me> _me;
};

} // namespace game
