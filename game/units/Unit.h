#pragma once
// The common base of everything that belongs to a side: king, soldiers, towers, castles,
// spawner, territory, avatars and the kingdom itself.
#include <functional>

#include <glm/vec3.hpp>

#include "engine/runtime/Component.h"
#include "engine/runtime/Ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class Kingdom;
class Territory;

class Unit : public engine::Component {
public:
    enum class Type { Soldier = 0, King = 1, Tower = 2, Castle = 3, Other = 4 };

    engine::Ref<Kingdom> kingdom;   // written by Setup (and the unit classes themselves)
    Type type = Type::Other;
    float maxHealth = 3.0f;
    float _health = 3.0f;
    engine::Ref<Unit> target;       // what it heads for, the best enemy seen, or who hit it last
    int index = 0;                  // a kingdom's slot in the registry

    glm::vec3 position() const;

    // Health through the virtual property: the base setter destroys the unit at 0 or less.
    virtual float health() const { return _health; }
    virtual void health(float value);
    virtual void Setup(Kingdom* k);
    virtual void Destroy();

    bool isKing() const { return type == Type::King; }
    bool isABuilding() const { return type == Type::Tower || type == Type::Castle; }
    bool isACastle() const { return type == Type::Castle; }
    bool isEnemy(const Unit& u) const;
    bool isAlly(const Unit& u) const;
    bool isCitizen(const Kingdom* k) const;

    // Calls `pass` with the territory on `obj` when obj is on the territory layer (7).
    static void TerritoryCheck(engine::SceneObject& obj, const std::function<void(Territory&)>& pass);
    void GetHit(float damage, Unit* hitter);

    static constexpr int kTerritoryLayer = 7;
};

} // namespace game
