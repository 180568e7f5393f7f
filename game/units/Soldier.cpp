/*
 * Runs a soldier from arrival to death. Setup enrols it in a kingdom and ends in Spawn, which
 * keeps it inactive and unhurt until a timer sets initialized. From then on Step picks a target at
 * intervals and stores its position in targetPos, and Steer heads there on every fixed update. The
 * nav agent only supplies the route; the crowd body does the moving. Touching an enemy leads to
 * Engage, whose blow lands a moment later.
 */
#include "game/units/Soldier.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/Channel.h"
#include "game/core/Vector3Extensions.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/ui/SoundBoard.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/Leveler.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Soldier, [](engine::FieldTable<Soldier>& t) {
    t.base<Unit>();
    t.field("lookupRadius", &Soldier::lookupRadius).range(2, 10);
    t.field("processingSpeed", &Soldier::processingSpeed).range(0, 1);
    t.field("power", &Soldier::power).range(0.1, 5);
    t.field("size", &Soldier::size).range(0.1, 5);
    t.ref("agent", &Soldier::agent);
    t.ref("animator", &Soldier::animator);
    t.ref("body", &Soldier::body);
    t.ref("lootTemplate", &Soldier::lootTemplate);
    t.ref("sword", &Soldier::sword);
    t.ref("renderers", &Soldier::renderers);
});

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kClosestKingReachSq = 625.0f;  // 25 units

using Vector3Extensions::XZ;

bool isStandingBuilding(const Unit& u, Tower::Status wanted) {
    const auto* tower = dynamic_cast<const Tower*>(&u);
    return tower && tower->status == wanted;
}
} // namespace

// Three rays per unit of radius keep the ray ends about 2.1 units apart at full reach, whatever
// the radius: a radius of 5 gives 15 rays.
int Soldier::RayCount(float radius) {
    // Halves go to the even neighbour: 7.5 gives 8, 2.5 gives 2.
    return static_cast<int>(std::nearbyint(radius * 3.0f));
}

void Soldier::health(float value) {
    // Only a loss is guarded. A raise passes even before initialized is set, which lets Setup fill
    // the health of a new soldier.
    if (value < _health) {
        if (!initialized) return;  // cannot be hurt while arriving
        TakeDamage();
    }
    Unit::health(value);
}

void Soldier::Setup(Kingdom* k) {
    kingdom = k;
    health(maxHealth);
    if (k)
        for (auto& r : renderers)
            if (r) r->setMaterial(k->Color());
    // Its own king is a starting target, held until the first Step chooses again.
    target = k && k->king ? static_cast<Unit*>(k->king.get()) : nullptr;
    if (k && k->units) k->units->Register(this);
    if (engine::CrowdAgent* b = body.get()) b->setTeam(k ? k->CrowdTeam() : 0);
    object().setName((k ? k->Name() : std::string()) + "." + Upgrades::TypeName(type));
    // The leveler finds its level through this unit's kingdom, so kingdom has to be set by now.
    if (Leveler* l = GetLeveler()) l->Adjust();
    Spawn();
}

void Soldier::Spawn() {
    auto& random = engine::Random::global();
    // The pause between target searches: a processingSpeed of 0.7 gives 0.3 seconds plus a tenth
    // of the random value. That random part keeps soldiers who spawn together from all searching
    // in the same frame.
    isStep = TimedBool(1.0f - processingSpeed + random.value() / 10.0f, false);
    if (engine::NavAgent* a = agent.get()) {
        // Steer sets the rotation itself, and the agent would work against it.
        a->updateRotation = false;
        a->setVelocity(glm::vec3(0.0f));
    }
    if (sword) sword->setEmitting(false);
    if (animator) {
        animator->setFloat("speed", 0.0f);
        animator->setTrigger("Stab");
    }
    transform().setLocalScale(glm::vec3(size * 0.5f));
    const glm::vec2 jitter = random.insideUnitCircle();
    transform().setPosition(transform().position() + glm::vec3(0.25f * jitter.x, 0.0f, 0.25f * jitter.y));
    initialized = false;

    // One random factor stretches both growth and arrival. With size 1 and a draw of 0.5, r is
    // 0.75: growing takes 1.875 seconds, but the soldier is active after 0.375, well before it
    // reaches full size.
    const float r = random.value() + 0.25f;
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    tweens.scale(object(), size, r * (size * 0.5f + 2.0f)).setEase(engine::Ease::OutElastic);
    after(r * 0.5f, [this] {
        engine::NavAgent* a = agent.get();
        // This also covers a soldier killed while arriving: Destroy clears agent, so the timer
        // can't enable it again.
        if (!a) return;
        a->setEnabled(true);
        // Step returns early unless this is set, so it has to come before the call.
        initialized = true;
        setEnabled(true);
        Step();
    });
    Channel::Broadcast("Soldier.Enlist", this);
}

void Soldier::Destroy() {
    if (dying_) return;
    // The body shrinks for 0.3 seconds before it is destroyed, and further calls in that time must
    // not release the soldier or announce its death twice.
    dying_ = true;
    if (kingdom && kingdom->units) kingdom->units->Release(this);
    setEnabled(false);
    if (engine::CrowdAgent* b = body.get()) b->setEnabled(false);  // leaves the crowd
    if (engine::NavAgent* a = agent.get()) world().destroy(a);
    // With the reference cleared, Steer and the arrival timer both stop at their null checks.
    agent = nullptr;
    Channel::Broadcast("Soldier.Die", this);
    auto& tweens = engine::TweenSystem::of(world());
    tweens.kill(&object());
    engine::Ref<engine::SceneObject> self = &object();
    tweens.scale(object(), 0.0f, 0.3f).onComplete([self] {
        if (self) self->world().destroy(self.get());
    });
}

void Soldier::DropLoot() {
    const Me* me = Me::me();
    // Soldiers of the player's own kingdom drop nothing.
    if (me && me->kingdom && kingdom.get() == me->kingdom.get()) return;
    engine::SceneObject* loot = lootTemplate.get();
    if (!loot) return;
    auto& random = engine::Random::global();
    if (!(random.value() < 0.25f)) return;
    const glm::vec3 s = random.insideUnitSphere();
    // The scatter uses only x and z, so loot appears at one height, 0.3 above the soldier's
    // position.
    world().instantiate(*loot, position() + glm::vec3(0.0f, 0.3f, 0.0f) + glm::vec3(s.x, 0.0f, s.z),
                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Soldier::onUpdate() {
    if (!isStep) Step();
    isStep.OnUpdate(world().time().deltaTime);
}

void Soldier::Step() {
    if (!initialized) return;
    isStep.Set(true);
    const Candidate c = AcquireTarget();
    // Without a target, targetPos keeps its last value and Steer goes on heading there. With one,
    // it is a snapshot that stays unchanged until the next Step, even if the target moves.
    target = c.first;
    if (!c.first) return;
    targetPos = c.first->position();
    if (engine::NavAgent* a = agent.get()) a->setDestination(targetPos);
}

Soldier::Candidate Soldier::AcquireTarget() {
    const glm::vec3 at = position();
    auto dist = [&at](const Unit& u) {
        const glm::vec3 d = u.position() - at;
        // Squared distance plus one, which keeps the divisions below finite when the two units
        // stand on the same spot.
        return glm::dot(d, d) + 1.0f;
    };
    // One place for each of the five sources below. A sixth source needs a longer array, as
    // nothing checks n.
    Candidate list[5];
    int n = 0;
    Kingdom* k = kingdom.get();
    if (k && k->capital)
        if (Unit* t = k->capital->target.get()) list[n++] = {t, 50000.0f / dist(*t)};
    if (k && k->king)
        if (Unit* t = k->king->target.get()) list[n++] = {t, 50.0f / dist(*t)};
    const Candidate seen = DetectPresence();
    // DetectPresence can return an ally's target without checking its status, so a destroyed tower
    // is filtered out here.
    if (seen.first && !isStandingBuilding(*seen.first, Tower::Status::Destroyed))
        list[n++] = {seen.first, seen.second * 500.0f};
    if (King* closest = FindClosestKing()) list[n++] = {closest, 4.0f / dist(*closest)};
    // A score of zero makes following its own king the last resort.
    if (k && k->king) list[n++] = {k->king.get(), 0.0f};
    if (n == 0) return {nullptr, 0.0f};
    // The highest priority wins; which of equal ones does is not fixed.
    const Candidate* best = std::max_element(list, list + n, [](const Candidate& a, const Candidate& b) {
        return a.second < b.second;
    });
    return *best;
}

King* Soldier::FindClosestKing() const {
    const glm::vec3 at = position();
    King* closest = nullptr;
    // Starting from the reach instead of infinity leaves out kings 25 units away or farther, and
    // the result is null if none is nearer.
    float best = kClosestKingReachSq;
    for (const auto& ref : Kingdoms::All()) {
        Kingdom* k = ref.get();
        if (!k || k == kingdom.get() || !k->king) continue;
        const float d = Vector3Extensions::CompDist(k->king->position(), at);
        if (d < best) {
            best = d;
            closest = k->king.get();
        }
    }
    return closest;
}

Soldier::Candidate Soldier::DetectPresence() {
    const int n = RayCount(lookupRadius);
    if (n <= 0) return {nullptr, 0.0f};
    auto& physics = engine::PhysicsSystem::of(world());
    // The ring starts inside the soldier's own body, which casts never report.
    const engine::QueryFilter filter(physics.layerMask({"Unit", "King"}), true);
    const glm::vec3 origin = position() + glm::vec3(0.0f, 0.1f, 0.0f);
    Kingdom* neutral = Kingdoms::Neutral();

    const std::vector<glm::vec3> ring = Vector3Extensions::Ring(n, kTwoPi / static_cast<float>(n));
    float best = 0.0f;
    Unit* pick = nullptr;
    for (const auto& hit : physics.raycastFan(origin, ring, lookupRadius, filter)) {
        if (!hit) continue;
        Unit* u = hit->object->getComponent<Unit>();
        if (!u) continue;
        const float d = hit->distance;
        // Falls with the square of the distance: 0.5 at 1 unit, 0.1 at 3.
        float w = 1.0f / (d * d + 1.0f);
        Unit* candidate = nullptr;
        if (u->isKing()) w *= 1.38f;
        if (u->isABuilding()) {
            // A building counts only as a Tower with Active status; for any other the cast or the
            // status test fails.
            if (!isStandingBuilding(*u, Tower::Status::Active)) continue;
            w *= 1.02f;
        }
        if (isEnemy(*u)) {
            // A neutral unit is picked only when the kingdoms' own units nearby score less than a
            // tenth of what it would otherwise get.
            if (neutral && u->kingdom.get() == neutral) w /= 10.0f;
            candidate = u;
        } else {
            // A friend points to the enemy it is after, so a soldier can join a fight its own rays
            // don't reach.
            Unit* aim = u->target.get();
            if (!aim || !isEnemy(*aim)) continue;
            candidate = aim;
            // Replaces the weight from above, and what counts is how close the friend is to its
            // target. The 0.1 on top keeps this below an enemy seen directly at a like distance.
            w = 0.1f / (Vector3Extensions::CompDist(u->position(), aim->position()) + 1.0f);
        }
        // The factor is the same for every ray, so it doesn't change which unit is picked. It
        // matters in AcquireTarget, where a soldier at full health gives what it sees twice the
        // weight that a nearly dead one does.
        w *= health() / maxHealth + 1.0f;
        if (w > best) {
            best = w;
            pick = candidate;
        }
    }
    return {pick, best};
}

void Soldier::onFixedUpdate() { Steer(); }

void Soldier::Steer() {
    engine::NavAgent* a = agent.get();
    engine::CrowdAgent* b = body.get();
    if (!a || !b) return;
    // The agent must not move the soldier as well; its desired velocity is only read as advice.
    a->setVelocity(glm::vec3(0.0f));
    const glm::vec3 at = position();
    glm::vec3 v;
    if (a->hasPath()) {
        v = Vector3Extensions::ClampTo(a->desiredVelocity(), a->speed);
    } else {
        // Without a path the soldier walks straight at the last known target position.
        v = XZ(Vector3Extensions::unit(targetPos - at)) * a->speed;
    }
    float f = 1.0f;
    if (kingdom && kingdom->king) {
        const float e = glm::dot(v, kingdom->king->position() - at) * 0.25f;
        // Speeds up a soldier heading towards its king and slows one leaving him, within 0.8 and
        // 1.2. At speed 2 and 3 units from the king, walking straight at him gives e = 1.5, capped
        // to a factor of 1.2; walking straight away gives 0.8.
        f = e < -0.2f ? 0.8f : std::min(e, 0.2f) + 1.0f;
    }
    // The crowd moves on the plane: its bodies have no vertical velocity.
    const glm::vec3 current = b->velocity();
    // Covers a tenth of the way to the wanted velocity on each fixed step, so turns and starts are
    // gradual.
    b->setVelocity(Vector3Extensions::Slerp(XZ(current), v * f, 0.1f));
    const glm::vec3 flat = XZ(b->velocity());
    const float s = glm::dot(flat, flat);
    if (s > 0.0f) {
        // A little of the present facing is mixed in, which steadies the rotation when the soldier
        // barely moves. The sum can cancel out, hence the length check before it is used.
        const glm::vec3 facing = flat + transform().forward() / 10.0f;
        if (glm::dot(facing, facing) > 1e-12f) transform().setRotation(engine::lookRotation(facing));
    }
    if (animator) animator->setFloat("speed", s / 10.0f);
}

void Soldier::onReachEnter(engine::SceneObject& other) {
    if (!enabled()) return;
    auto& physics = engine::PhysicsSystem::of(world());
    if (!(physics.layerMask({"Unit", "King"}) & (1u << other.layer()))) return;
    Unit* enemy = other.getComponent<Unit>();
    // Dying soldiers are disabled at once, so one that is still shrinking starts no fight.
    if (!enemy || !enemy->enabled() || !isEnemy(*enemy)) return;
    Engage(*enemy);
}

float Soldier::Engage(Unit& enemy) {
    const glm::vec3 dir = Vector3Extensions::unit(enemy.position() - position());
    // Both vectors have length one, so this is the cosine of the angle to the enemy: 1 straight
    // ahead, 0.5 at 60 degrees, and nothing to the side or behind. With power 2, a blow at 60
    // degrees does 1 damage.
    const float c = (initialized ? 1.0f : 2.0f) * glm::dot(dir, transform().forward());
    if (c <= 0.0f) return 0.0f;
    if (animator) animator->setTrigger("Stab");
    if (body) body->setPinned(true);
    // The victim may be gone before the blow lands, so the timer holds a reference and checks it.
    engine::Ref<Unit> victim = &enemy;
    const float damage = c * power;
    after(0.1f, [this, victim, damage] {
        if (body) body->setPinned(false);
        if (sword) sword->setEmitting(true);
        if (Unit* u = victim.get()) {
            SoundBoard::Play(SoundBoard::Cue::Blades, 0.5f);
            u->GetHit(damage, this);
        }
    });
    after(0.3f, [this] {
        if (body) body->setPinned(false);
        if (sword) sword->setEmitting(false);
    });
    // The damage planned, returned before the blow lands; a victim that vanishes in between takes
    // none.
    return damage;
}

void Soldier::TakeDamage() {
    if (animator) animator->setTrigger("Impact");
    // A hit holds the body in place for 0.3 seconds, so a soldier under attack is slowed in its
    // advance.
    Pin(0.3f);
}

void Soldier::Pin(float seconds) {
    if (body) body->setPinned(true);
    after(seconds, [this] {
        if (body) body->setPinned(false);
    });
}

} // namespace game
