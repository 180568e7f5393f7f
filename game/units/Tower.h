#pragma once
// A building on the island that belongs to a kingdom and changes hands when another kingdom's
// land reaches it. Active, it scans a ring for enemies, feeds its archer and sends out soldiers;
// at zero health it falls into ruins until its own king mends it or another kingdom takes it.
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/LeveledUnit.h"
#include "game/units/Repairable.h"

namespace game {

class Archer;
class AutoSpawn;
class Spawner;
class TowerLeveler;

class Tower : public LeveledUnit, public Repairable {
    ENGINE_COMPONENT(Tower)
public:
    Tower() { type = Type::Tower; }
    enum class Status { Uninitialized = 0, Active = 1, Destroyed = 2 };

    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // painted in the owner's colour
    Status status = Status::Uninitialized;
    engine::Ref<Spawner> spawner;
    engine::Ref<AutoSpawn> autoSpawn;
    bool canSpawn = true;
    engine::Ref<engine::SceneObject> active;  // the intact model
    engine::Ref<engine::SceneObject> ruins;
    engine::Ref<engine::ParticleSystem> smoke;
    engine::Ref<Archer> archer;

    explicit operator bool() const { return status != Status::Destroyed; }
    const Polygon& polygon() const;

    float health() const override { return _health; }
    void health(float value) override;
    void Setup(Kingdom* k) override;
    void Destroy() override;
    void Repair(float amount) override;

    // The ring's reach: 4 without a leveller, else ln(L*L/2 + 3) + 1 for leveller level L.
    float Range();
    // The tower leveller on this object, or null.
    TowerLeveler* Leveller();

protected:
    virtual void Activate();
    void Smoke(float rate);
    // What capture does when territory `t` reaches the building.
    virtual void OnTerritory(Territory& t);

    void onLateUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void AdjustHeight();
    void Scan();
};

} // namespace game
