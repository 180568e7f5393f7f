/*
 * Switches a king between Home and Claiming as it crosses its own border, and handles its health,
 * booster and surroundings. Leaving its land begins a claim, late updates feed it points, foreign
 * land entered on the way is added, and reaching its own land again ends it. Health changes here
 * pass through one setter, which triggers the hit reaction and the death. The enabled flag marks a
 * living king, and Destroy clears it before anything else.
 */
#include "game/units/King.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/crowd/CrowdObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/control/Player.h"
#include "game/core/MathExtensions.h"
#include "game/core/Vector3Extensions.h"
#include "game/flow/Level.h"
#include "game/geometry/Claim.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/ui/HealthBar.h"
#include "game/ui/SpeedTrail.h"
#include "game/units/Collectable.h"
#include "game/units/Holdable.h"
#include "game/units/Kingdom.h"
#include "game/units/Leveler.h"
#include "game/units/Repairable.h"

namespace game {

ENGINE_REGISTER_COMPONENT(King, [](engine::FieldTable<King>& t) {
    t.base<Unit>();
    t.ref("renderers", &King::renderers);
    t.ref("marker", &King::marker);
    t.ref("claim", &King::claim);
    t.ref("player", &King::player);
    t.ref("crown", &King::crown);
    t.ref("trail", &King::trail);
    t.ref("repair", &King::repair);
    t.ref("healthBar", &King::healthBar);
    t.ref("left", &King::left);
    t.ref("right", &King::right);
});

namespace {
constexpr int kBoosterLayer = 13;
constexpr int kCoinLayer = 14;
// Thirty rays of 12 degrees close one full circle, so the two constants must change together.
constexpr int kRays = 30;
constexpr float kRayStep = 0.20943952f;  // 12 degrees

void letGo(engine::TwoBoneIK* arm) {
    if (!arm) return;
    arm->target = nullptr;
    arm->positionWeight = 0.0f;
    arm->rotationWeight = 0.0f;
}

void reachFor(engine::TwoBoneIK* arm, engine::SceneObject* handle) {
    if (!arm) return;
    arm->target = handle;
    arm->positionWeight = 1.0f;
    arm->rotationWeight = 1.0f;
}
} // namespace

float King::multiplier() const { return booster ? static_cast<float>(booster->multiplier()) : 0.0f; }

glm::vec3 King::markerPosition() const {
    return marker ? marker->transform().position() : transform().position();
}

// Compares before storing, so only a drop counts as a hit. Any value at or below zero calls
// Destroy, and may do so repeatedly; Destroy itself makes sure that it acts once.
void King::health(float value) {
    if (value < _health) TakeDamage();
    _health = value;
    if (value <= 0.0f) Destroy();
}

void King::Setup(Kingdom* k) {
    kingdom = k;
    target = nullptr;
    health(maxHealth);
    if (!renderers.empty() && renderers.front()) renderers.front()->setWatched(true);  // see TakeDamage
    // Its own soldiers step aside as it walks through them; rivals' soldiers hold it back.
    if (auto* block = object().getComponent<engine::CrowdObstacle>()) block->team = k ? k->CrowdTeam() : 0;
    // Without a kingdom the king still gets full health and team 0, but keeps its old colours.
    if (!k) return;
    for (auto& r : renderers)
        if (r) r->setMaterial(k->Color());
    if (claim) claim->Repaint(k->Line());
    if (trail) trail->Repaint(k->Trail());
    if (Leveler* l = GetLeveler()) l->Adjust();
}

void King::Destroy() {
    if (!enabled()) return;
    setEnabled(false);
    ReleaseBooster();
    RemoveCrown();
    // Me on the kingdom's object marks the player's side, so a rival king's death does not fail
    // the level.
    if (kingdom && kingdom->object().getComponent<Me>())
        if (Level* level = Level::current()) level->Fail("Your king has fallen");
    Unit::Destroy();
}

void King::RemoveCrown() {
    if (!enabled()) return;
    engine::SceneObject* c = crown.get();
    if (!c) return;
    c->transform().setParent(nullptr, true);
    const glm::vec3 p = c->transform().position();
    // Set through the setter, so a king that had more than 2 health also shows the hit reaction.
    health(2.0f);
    if (player) player->maximumSpeed = 3.0f;

    auto& random = engine::Random::global();
    const glm::vec3 s = random.onUnitSphere();
    const glm::vec3 axis = random.onUnitSphere();
    // One to three full turns: a draw of 0.5 gives 720 degrees.
    const float turn = (2.0f * random.value() + 1.0f) * 360.0f;
    auto& tweens = engine::TweenSystem::of(world());
    engine::Sequence& flight = tweens.jump(*c, p + glm::vec3(s.x, std::abs(s.y), s.z), 2.0f, 1, 1.0f);
    // An angle tween about a fixed axis, so the crown may spin past a full turn.
    const glm::quat from = c->transform().localRotation();
    auto angle = std::make_shared<float>(0.0f);
    // Both callbacks below test this reference, because the crown may be gone before its flight
    // ends.
    engine::Ref<engine::SceneObject> spun = c;
    auto& spin = tweens.to<float>(
        c, [angle] { return *angle; },
        [angle, from, axis, spun](const float& degrees) {
            *angle = degrees;
            if (spun) spun->transform().setLocalRotation(glm::angleAxis(glm::radians(degrees), axis) * from);
        },
        turn, 1.0f);
    auto& shrink = tweens.scale(*c, 0.0f, 0.85f).setEase(engine::Ease::InSine);
    flight.insert(0.0f, spin).insert(0.0f, shrink);
    flight.onComplete([spun] {
        if (spun) spun->world().destroy(spun.get());
    });
}

// Also fine with empty hands: the arms are simply let go. The speed bonus is cleared here, so each
// way of losing a booster ends it.
void King::ReleaseBooster() {
    if (Holdable* b = booster.get()) {
        if (player) player->_speedB = 0.0f;
        b->OnRelease();
        booster = nullptr;
    }
    letGo(left.get());
    letGo(right.get());
}

// The old booster is released before the new one is asked, so a refusal leaves the king carrying
// nothing.
void King::PickUp(Holdable& b) {
    ReleaseBooster();
    if (!b.OnPickUp()) return;
    booster = &b;
    if (!b.isMultiplier() && player) player->_speedB = 0.334f;
    // The jump begun in OnPickUp aims at a local point, which becomes a place relative to the king
    // once he is the parent.
    b.transform().setParent(&transform(), true);
    reachFor(left.get(), b.left.get());
    reachFor(right.get(), b.right.get());
}

// A king whose first renderer is not visible neither flinches nor slows. A visible one loses 1% of
// _speedF per hit, so ten hits leave about 90%.
void King::TakeDamage() {
    if (renderers.empty() || !renderers.front() || !renderers.front()->isVisible) return;
    if (!player) return;
    if (player->animator) player->animator->setTrigger("Impact");
    player->_speedF *= 0.99f;
}

void King::onLateUpdate() {
    Claim* c = claim.get();
    // A king without a claim skips everything below, regeneration and enemy search included.
    if (!c) return;
    const glm::vec3 m = markerPosition();
    if (mode == Mode::Claiming) {
        const glm::vec3 d = m - lastPoint;
        // Compared as squares to spare a root. lastPoint moves only when a point is added, so slow
        // steps add up until the gap is passed.
        if (glm::dot(d, d) > c->pointGap * c->pointGap) {
            c->AddPoint(m);
            lastPoint = m;
        }
    }
    if (claim) claim->PositionUpdate(m);
    DetectPresence();
    Regenerate();
    UpdateTrail();
}

void King::Regenerate() {
    // With a frame of 0.02 seconds, 50 health becomes 50.16 at home and 50.04 elsewhere. The cap
    // keeps a healthy king at maxHealth, which the setter does not see as a drop.
    const float h = health() + world().time().deltaTime * (mode == Mode::Home ? 8.0f : 2.0f);
    health(h < -0.1f ? -0.1f : std::min(h, maxHealth));
}

void King::UpdateTrail() {
    SpeedTrail* t = trail.get();
    Player* mover = player.get();
    if (!t || !mover) return;
    // The length to aim for: at home with _speedF at 0.5 it is 0.1, and a speed booster's 0.334
    // lifts it to 1.77.
    const float b =
        std::max(0.05f, (mover->speedFactor - 0.9f) + (mover->_speedB * 5.0f + (mover->_speedF - 0.5f) * 3.0f));
    const float a = t->length();
    // Grows fast and shrinks slowly: from 0.1 towards 1.77 the share is capped at 1 and the trail
    // jumps there, while from 1.77 towards 0.1 it is 0.136, giving about 1.54 after one frame.
    const float c = MathExtensions::Clamp(b / (a + 1.0f) + 0.1f, 0.0f, 1.0f);
    t->length(a + (b - a) * c);
}

void King::DetectPresence() {
    auto& physics = engine::PhysicsSystem::of(world());
    engine::BodyId self{};
    if (player && player->body()) self = player->body()->id();
    const engine::QueryFilter enemies(physics.layerMask({"Unit"}), true, self);
    const engine::QueryFilter buildings(physics.layerMask({"Unit", "Default"}), true, self);
    const glm::vec3 at = transform().position();

    // Cleared on each pass, so an enemy beyond the 4-unit ring is dropped at once.
    target = nullptr;
    float best = 0.0f;
    float rate = 0.0f;
    // Both rings as fans: the king looks every frame, and each ring searches one neighbourhood.
    static const std::vector<glm::vec3> ring = Vector3Extensions::Ring(kRays, kRayStep);
    const auto mendable = physics.raycastFan(at + glm::vec3(0.0f, 1.0f, 0.0f), ring, 1.5f, buildings);
    const auto foes = physics.raycastFan(at + glm::vec3(0.0f, 0.1f, 0.0f), ring, 4.0f, enemies);
    for (int i = 0; i < kRays; ++i) {
        if (const auto& hit = mendable[static_cast<size_t>(i)]) {
            Unit* u = hit->object->getComponent<Unit>();
            if (u && isAlly(*u) && u->isABuilding() && u->health() < u->maxHealth) {
                // Mending is per ray, stronger up close: 1/3 when touching, about 0.22 at the full
                // 1.5. A building struck by four rays is mended up to four times and adds up to 2
                // to the particle rate.
                if (auto* mend = dynamic_cast<Repairable*>(u)) mend->Repair(1.0f / (hit->distance + 3.0f));
                rate += 0.5f;
            }
        }
        if (const auto& hit = foes[static_cast<size_t>(i)]) {
            Unit* u = hit->object->getComponent<Unit>();
            if (u && !isAlly(*u)) {
                // Falls with distance, 0.5 at 1 and 0.2 at 2, so the largest weight is the nearest
                // enemy. On a tie the earlier ray keeps the target.
                const float w = 1.0f / (hit->distance * hit->distance + 1.0f);
                if (w > best) {
                    best = w;
                    target = u;
                }
            }
        }
    }
    if (repair) repair->emissionRateMultiplier = rate;
}

void King::onTriggerEnter(engine::Collider& other) {
    // Triggers still reach a king that died earlier in this frame; the dead claim nothing.
    if (!enabled()) return;
    engine::SceneObject& obj = other.object();
    if (obj.layer() == kBoosterLayer) {
        if (Holdable* b = obj.getComponent<Holdable>()) PickUp(*b);
    } else if (obj.layer() == kCoinLayer) {
        if (Collectable* coin = obj.getComponent<Collectable>()) coin->OnPickUp(*this);
    }
    // Territory entered while at home is ignored; together with the Home test in onTriggerExit
    // this keeps entering and leaving in turn.
    if (mode != Mode::Home && claim) TerritoryCheck(obj, [this](Territory& t) { EnterTerritory(t); });
}

void King::onTriggerExit(engine::Collider& other) {
    if (!enabled()) return;
    if (mode != Mode::Home || !claim) return;
    TerritoryCheck(other.object(), [this](Territory& t) { LeaveTerritory(t); });
}

void King::EnterTerritory(Territory& t) {
    Claim* c = claim.get();
    if (!c) return;
    // Land that is not the king's own joins the claim and leaves the mode as it is.
    if (!kingdom || kingdom->territory.get() != &t) {
        c->AddTerritory(t);
        return;
    }
    if (mode == Mode::Claiming) {
        // The closing point must be in before End. The booster goes last, so multiplier() still
        // gives its value while the claim ends.
        c->AddPoint(markerPosition());
        c->End(t);
        ReleaseBooster();
    }
    mode = Mode::Home;
    if (player) player->speedFactor = 1.0f;
}

void King::LeaveTerritory(Territory& t) {
    if (!kingdom || kingdom->territory.get() != &t) return;
    mode = Mode::Claiming;
    if (player) player->speedFactor = 0.75f;
    const glm::vec3 v =
        player && player->body() ? Vector3Extensions::unit(player->body()->velocity()) : glm::vec3(0.0f);
    // Begun a little behind the exit, so the first point lies on the land it closes onto. The
    // exit is heard a physics step late, and a king leaving at a grazing angle is farther
    // out still: step back until the point is on the land, or the claim would die at once.
    const glm::vec3 back = v + transform().forward();
    // With movement and facing aligned, back is 2 long: the first try lies 0.5 behind the marker
    // and the sixth 3 behind.
    glm::vec3 p = markerPosition() - back * 0.25f;
    for (int i = 2; i <= 6 && !PolygonHelper::IsInsideOf(p, t.polygon()); ++i) p = markerPosition() - back * (0.25f * i);
    // A king that slid off along its border has no land behind it: begin on the nearest.
    if (!PolygonHelper::IsInsideOf(p, t.polygon())) {
        const glm::vec3 m = markerPosition();
        const glm::vec3 edge = PolygonHelper::ClosestPoint(m, t.polygon());
        // Goes 0.05 past the border point, away from the marker and so onto the land. If that
        // still misses, the last step back is kept.
        const glm::vec3 in = edge + Vector3Extensions::unit(Vector3Extensions::XZ(edge - m)) * 0.05f;
        if (PolygonHelper::IsInsideOf(in, t.polygon())) p = glm::vec3(in.x, m.y, in.z);
    }
    claim->Begin(p);
    claim->AddPoint(p);
}

} // namespace game
