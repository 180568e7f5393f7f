#pragma once
// The army. A soldier pops in on new land, then about once a second picks a target from a
// short list of candidates; its navigation agent plans the way and its body, one of the
// world's crowd, walks it. Combat is contact: an enemy entering its reach while it faces the
// enemy gets stabbed for damage in proportion to how squarely it is faced.
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/crowd/CrowdAgent.h"
#include "engine/navigation/NavAgent.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/Ref.h"
#include "engine/runtime/SceneObject.h"
#include "game/core/TimedBool.h"
#include "game/units/LeveledUnit.h"

namespace game {

class King;

class Soldier : public LeveledUnit, public engine::CrowdReachListener {
    ENGINE_COMPONENT(Soldier)
public:
    Soldier() { type = Type::Soldier; }
    using Candidate = std::pair<Unit*, float>;  // a unit and its priority

    float lookupRadius = 5.0f;     // length of the detection rays; also how many there are
    float processingSpeed = 0.2f;  // shortens the re-planning period
    float power = 1.0f;            // damage of a square stab
    float size = 1.0f;             // full uniform scale
    engine::Ref<engine::NavAgent> agent;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::CrowdAgent> body;
    engine::Ref<engine::SceneObject> lootTemplate;  // dropped on death, as a rule a coin
    engine::Ref<engine::TrailRenderer> sword;       // emits only during a stab
    glm::vec3 targetPos{0.0f};  // the last target handed to the agent
    bool initialized = false;   // false while arriving: unhurt, no re-plan, stabs count double
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // painted in the kingdom's colour
    TimedBool isStep{0.0f, false};  // true while waiting for the next re-plan

    float health() const override { return _health; }
    void health(float value) override;
    void Setup(Kingdom* k) override;
    void Destroy() override;
    void DropLoot();

    void Step();
    Candidate AcquireTarget();
    King* FindClosestKing() const;
    Candidate DetectPresence();
    // How many rays the ring casts: lookupRadius × 3, halves to even.
    static int RayCount(float lookupRadius);

    // Contact with an enemy: a stab for power x facing (double while arriving) when it is in
    // front; nothing when beside or behind. Returns the damage scheduled.
    float Engage(Unit& enemy);

    bool dying() const { return dying_; }

protected:
    void onUpdate() override;
    void onFixedUpdate() override;
    void onReachEnter(engine::SceneObject& other) override;

private:
    void Spawn();
    void Steer();
    void TakeDamage();
    void Pin(float seconds);

    bool dying_ = false;
};

} // namespace game
