#pragma once
#include <cstdint>
// One side of the battle: its colours, king, capital, territory, units and upgrades.
#include <string>

#include "engine/render/Material.h"
#include "engine/runtime/Ref.h"
#include "game/units/Unit.h"

namespace game {

class KingdomConfig;
class King;
class Castle;
class Territory;
class UnitManager;
class Upgrades;

class Kingdom : public Unit {
    ENGINE_COMPONENT(Kingdom)
public:
    engine::Ref<KingdomConfig> config;
    engine::Ref<King> king;          // absent for the neutral kingdom
    engine::Ref<Castle> capital;
    engine::Ref<Territory> territory;
    engine::Ref<UnitManager> units;
    engine::Ref<Upgrades> upgrades;

    const engine::MaterialPtr& Color() const;
    const engine::MaterialPtr& Area() const;
    const engine::MaterialPtr& Line() const;
    const engine::MaterialPtr& Trail() const;
    std::string Name() const;
    std::string Symbol() const;
    bool isStatic() const { return !king; }
    // Its soldiers' team in the crowd: a number of its own, never shared by a copy.
    uint32_t CrowdTeam();

    void Setup(Kingdom* k) override;
    void Destroy() override;

protected:
    void onCreate() override;

private:
    struct Team {
        uint32_t number = 0;
        Team() = default;
        Team(const Team&) {}
        Team& operator=(const Team&) { return *this; }
    };
    Team team_;
};

} // namespace game
