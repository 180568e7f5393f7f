/*
 * Runs a building from capture to ruin and back. A territory touching its trigger hands it to that
 * land's kingdom through Release and Setup; health changes pass through the health setter, which
 * redraws the shaft and, at zero, calls Destroy. Status ties these together: Activate reads the
 * old status to choose the animation before it writes Active, so callers set health first and
 * leave status to Activate and Destroy. Separately, each late update Scan rebuilds target and the
 * archer's list.
 */
#include "game/units/Tower.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/MathExtensions.h"
#include "game/core/Vector3Extensions.h"
#include "game/geometry/Territory.h"
#include "game/units/Archer.h"
#include "game/units/AutoSpawn.h"
#include "game/units/Holdable.h"
#include "game/units/Kingdom.h"
#include "game/units/Spawner.h"
#include "game/units/TowerLeveler.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Tower, [](engine::FieldTable<Tower>& t) {
    t.base<Unit>();
    t.ref("renderers", &Tower::renderers);
    t.field("status", &Tower::status)
        .names({{"Uninitialized", Tower::Status::Uninitialized},
                {"Active", Tower::Status::Active},
                {"Destroyed", Tower::Status::Destroyed}});
    t.ref("spawner", &Tower::spawner);
    t.ref("autoSpawn", &Tower::autoSpawn);
    t.field("canSpawn", &Tower::canSpawn);
    t.ref("active", &Tower::active);
    t.ref("ruins", &Tower::ruins);
    t.ref("smoke", &Tower::smoke);
    t.ref("archer", &Tower::archer);
});

namespace {
// 48 steps of 7.5 degrees close the full circle, so the two constants must change together.
constexpr int kRingRays = 48;
constexpr float kRingStep = 0.1308997f;  // 7.5 degrees
constexpr int kBoosterLayer = 13;
const Polygon kNoPolygon;

// Sinks or raises a model to local height `y` over half a second.
void slide(engine::SceneObject* part, float y, bool showAtStart, bool hideAtEnd) {
    if (!part) return;
    auto& tweens = engine::TweenSystem::of(part->world());
    // Ends earlier tweens on the part first, so that a sink and a raise do not pull it both ways.
    tweens.kill(part);
    engine::Ref<engine::SceneObject> ref = part;
    auto& tween = tweens.moveLocalY(*part, y, 0.5f);
    if (showAtStart) tween.onStart([ref] { if (ref) ref->setActive(true); });
    if (hideAtEnd) tween.onComplete([ref] { if (ref) ref->setActive(false); });
}

void place(engine::SceneObject* part, float y) {
    if (part) part->transform().setLocalPosition({0.0f, y, 0.0f});
}
} // namespace

// Returns a reference, so without an autoSpawn it needs the lasting empty polygon.
const Polygon& Tower::polygon() const { return autoSpawn ? autoSpawn->polygon() : kNoPolygon; }

// Unit::health already calls the virtual Destroy at zero, so AdjustHeight then finds the status
// Destroyed and does nothing; the second Destroy returns at once for the same reason.
void Tower::health(float value) {
    Unit::health(value);
    AdjustHeight();
    if (value <= 0.0f) Destroy();
}

void Tower::Setup(Kingdom* k) {
    kingdom = k;
    TowerLeveler* leveller = Leveller();
    if (leveller) leveller->Adjust();
    target = nullptr;
    if (k && k->units) k->units->Register(this);
    if (k)
        for (auto& r : renderers)
            if (r) r->setMaterial(k->Color());
    if (Spawner* s = spawner.get()) s->Setup(k);
    canSpawn = true;
    float h;
    if (status == Status::Uninitialized) {
        h = maxHealth;
    } else {
        // Castles and neutral ownership keep health, height and state as they are.
        if (isACastle() || !k || k->isStatic()) return;
        // A captured building gets at least half its health: with a maximum of 12, a ruin at 0
        // restarts at 6 and a tower at 9 keeps its 9.
        h = std::max(health(), maxHealth * 0.5f);
    }
    health(h);
    if (leveller) leveller->SetHeight(health() / maxHealth);
    Activate();
}

void Tower::Activate() {
    if (status == Status::Destroyed) {
        place(active.get(), -2.0f);
        slide(active.get(), 0.0f, true, false);
        slide(ruins.get(), -1.0f, false, true);
        Smoke(0.5f);
    } else if (status == Status::Active) {
        Smoke(0.2f);
    }
    if (TowerLeveler* leveller = Leveller()) leveller->SetHeight(health() / maxHealth);
    status = Status::Active;
    if (AutoSpawn* a = autoSpawn.get()) a->setEnabled(canSpawn);
}

void Tower::Destroy() {
    if (status == Status::Destroyed) return;
    status = Status::Destroyed;
    slide(active.get(), -1.0f, false, true);
    place(ruins.get(), -1.0f);
    slide(ruins.get(), 0.0f, true, false);
    if (AutoSpawn* a = autoSpawn.get()) a->setEnabled(false);
    Smoke(1.0f);
}

void Tower::Repair(float amount) {
    if (health() >= maxHealth) return;
    // An amount of 300 would mend everything; 30 on a maximum of 90 adds 9. A ruin gains health
    // this way but keeps its Destroyed status until it is full.
    health(MathExtensions::Clamp(health() + maxHealth * amount / 300.0f, 0.0f, maxHealth));
    // AdjustHeight skips full health, so Activate sets the final shaft height.
    if (health() >= maxHealth) Activate();
}

void Tower::AdjustHeight() {
    if (status == Status::Destroyed || health() == maxHealth) return;
    if (TowerLeveler* leveller = Leveller()) leveller->SetHeight(health() / maxHealth);
    Smoke(0.02f);
}

void Tower::Smoke(float rate) {
    engine::ParticleSystem* s = smoke.get();
    if (!s) return;
    if (s->bursts.empty()) s->bursts.emplace_back();
    engine::ParticleSystem::Burst& b = s->bursts.front();
    b.time = 0.0f;
    // Rate 1 gives 30 to 50 particles in 3 cycles, rate 0.5 gives 15 to 25 in 2, and the 0.02 from
    // AdjustHeight still gets 1 cycle.
    b.minCount = rate * 30.0f;
    b.maxCount = rate * 50.0f;
    b.cycleCount = static_cast<int>(std::nearbyint(rate * 2.0f)) + 1;
    b.interval = 0.15f;
    s->play();
}

TowerLeveler* Tower::Leveller() { return dynamic_cast<TowerLeveler*>(GetLeveler()); }

float Tower::Range() {
    const TowerLeveler* leveller = Leveller();
    return leveller ? TowerLeveler::Range(leveller->level) : 4.0f;
}

void Tower::onLateUpdate() { Scan(); }

void Tower::Scan() {
    auto& physics = engine::PhysicsSystem::of(world());
    engine::BodyId self{};
    if (auto* b = getComponent<engine::RigidBody>()) self = b->id();
    const engine::QueryFilter filter(physics.layerMask({"Unit", "King"}), true, self);
    const glm::vec3 origin = position() + glm::vec3(0.0f, 0.1f, 0.0f);
    const float range = Range();
    Archer* a = archer.get();
    if (a) a->targets.clear();
    // Also drops a hitter that GetHit stored here since the last scan.
    target = nullptr;
    float best = 0.0f;
    static const std::vector<glm::vec3> ring = Vector3Extensions::Ring(kRingRays, kRingStep);
    for (const auto& hit : physics.raycastFan(origin, ring, range, filter)) {
        if (!hit) continue;
        Unit* u = hit->object->getComponent<Unit>();
        if (!u || !isEnemy(*u) || u->isABuilding()) continue;
        // Falls from 1 at distance 0 to 0.5 at 1 and 0.1 at 3; with a strict comparison, the first
        // of two equally near enemies stays the target.
        const float w = 1.0f / (hit->distance * hit->distance + 1.0f);
        if (w > best) {
            best = w;
            target = u;
        }
        // The best so far, once per qualifying hit: nearer enemies fill more of the list.
        if (a) a->targets.emplace_back(target.get());
    }
}

void Tower::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& obj = other.object();
    if (obj.layer() == kBoosterLayer) {
        // Boosters never rest on buildings.
        if (obj.getComponent<Holdable>()) world().destroy(&obj);
        return;
    }
    TerritoryCheck(obj, [this](Territory& t) { OnTerritory(t); });
}

void Tower::OnTerritory(Territory& t) {
    Kingdom* taker = t.kingdom.get();
    if (taker == kingdom.get()) return;
    // Release must come before Setup, which overwrites kingdom and with it the way to the old
    // list. A null taker leaves the building neutral and not registered anew.
    if (kingdom && kingdom->units) kingdom->units->Release(this);
    Setup(taker);
}

} // namespace game
