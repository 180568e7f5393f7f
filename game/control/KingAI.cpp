/*
 * Steers a rival king. On an update the danger, trail, booster and tower reactions are measured,
 * weighted and summed with direction, and the result, bent round obstacles, becomes behavior. The
 * states run after that sum, so the direction they set enters the next one. Control goes round
 * between ClaimLand, which makes a plan in slices and walks its points, and GoHome, which wanders
 * in the shrunk land until its timer has run; channel events about the own claim or kingdom cut in
 * with their own transitions. The controller stays disabled until Level.Playing arrives.
 */
#include "game/control/KingAI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/core/RandomExtensions.h"
#include "game/core/Vector3Extensions.h"
#include "game/flow/Level.h"
#include "game/geometry/Claim.h"
#include "game/geometry/Territory.h"
#include "game/units/Castle.h"
#include "game/units/Holdable.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/Unit.h"
#include "game/units/UnitManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(KingAI, [](engine::FieldTable<KingAI>& t) {
    t.ref("self", &KingAI::self);
    t.field("waitTime", &KingAI::waitTime).atLeast(0);
    t.field("patience", &KingAI::patience).atLeast(0);
    t.field("courage", &KingAI::courage).atLeast(0);
});

namespace {

using Vector3Extensions::unit;
using Vector3Extensions::XZ;

float r() { return engine::Random::global().value(); }

float sq(const glm::vec3& v) { return glm::dot(v, v); }

// Falls back to an empty id when the king, its player or the body is missing, so the queries need
// not test that chain themselves.
engine::BodyId bodyOf(const King* king) {
    if (king && king->player && king->player->body()) return king->player->body()->id();
    return {};
}

// A wish that is not a number would reach the mover and the rigid body; none is safer.
glm::vec3 finiteOrZero(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : glm::vec3(0.0f);
}

// 30 rays 12 degrees apart close a full circle; changing one of the two constants calls for
// changing the other.
constexpr int kDangerRays = 30;
constexpr float kDangerRayStep = 12.0f * std::numbers::pi_v<float> / 180.0f;

} // namespace

// ---- Lifecycle -------------------------------------------------------------------------

void KingAI::onStart() {
    states.Start(GAME_STATE(ClaimLand));
    behavior = glm::vec3(0.0f);
    shouldStayInside = TimedBool(waitTime, false);
    shouldKeepNextPoint = TimedBool(0.5f, true);
    // The channel reaches a disabled controller too, so land changes that come before play starts
    // are already collected in landSince_.
    Subscribe(true);
    // Rivals wait for play; the subscription below wakes the controller.
    setEnabled(false);
    Channel::Subscribe("Level.Playing", Response::Of(this, &KingAI::OnLevelPlaying));
}

void KingAI::onDestroy() {
    Subscribe(false);
    // Level.Playing is not in Subscribe's list, so it has to be taken off here by itself.
    Channel::Unsubscribe("Level.Playing", Response::Of(this, &KingAI::OnLevelPlaying));
}

// One list serves both directions, so a key added here is also removed again in onDestroy.
void KingAI::Subscribe(bool on) {
    auto apply = [on](const char* key, const Response& response) {
        if (on) Channel::Subscribe(key, response);
        else Channel::Unsubscribe(key, response);
    };
    apply("Territory.Update", Response::Of(this, &KingAI::OnTerritoryUpdate));
    apply("Kingdom.Destroy", Response::Of(this, &KingAI::OnKingdomDestroy));
    apply("Claim.Begin", Response::Of(this, &KingAI::OnClaimBeginEvent));
    apply("Claim.End", Response::Of(this, &KingAI::OnClaimEndEvent));
    apply("Claim.Kill", Response::Of(this, &KingAI::OnClaimKillEvent));
}

void KingAI::onUpdate() {
    King* king = self.get();
    if (!king) {
        setEnabled(false);
        world().destroy(this);
        return;
    }
    // These reactions come before the states: GoHome reads tower, and a plan begun in this update
    // is sized by this react.
    react = ReactToDanger();
    const glm::vec3 kill = CheckForClaimKillings();
    const glm::vec3 boost = CheckForBoosters();
    tower = CheckForTowers();

    const bool home = states.state() == GAME_STATE(GoHome);
    const float h = king->maxHealth > 0.0f ? king->health() / king->maxHealth : 1.0f;
    // The longer the open trail, the more the planned heading outweighs the reactions; the added 1
    // keeps its weight at 1 when there is no claim.
    const float L = (king->claim ? king->claim->Length() : 0.0f) + 1.0f;
    // At full health the danger weight is 4 / (1 + 1) = 2 with patience 1, but 4 / 26, about 0.15,
    // with patience 5. The tower factor turns negative below half health, so a weak king is pushed
    // away from its damaged building.
    const glm::vec3 v = 10.0f * boost + (home ? 10.0f : 5.0f) * kill +
                        4.0f / (patience * patience * h + 1.0f) * react + L * direction +
                        (home ? 2.0f : 0.5f) * (h - 0.5f) * tower;
    // The inner check guards the sum before it is normalised and cast along, the outer one the
    // steered result.
    behavior = finiteOrZero(SimpleSteer(unit(finiteOrZero(v))));

    states.OnUpdate();
}

// ---- States ----------------------------------------------------------------------------

void KingAI::ClaimLand(Step step) {
    if (!self) return;
    if (step == Step::Enter) {
        patience = 1.0f;
        // A path left from an earlier claim must not be walked if this plan ends without one.
        objective.reset();
        if (const Level* level = Level::current(); level && level->isFailed()) {
            states.TransitionTo(GAME_STATE(GoHome));
            return;
        }
        // A big land takes a few frames to plan; meanwhile the king keeps its heading.
        BeginPlan();
        WorkOnPlan(kPlanWorkPerFrame);
    } else if (step == Step::Exit) {
        // Dropping an unfinished plan makes the next Enter start from the land and towers of that
        // moment.
        plan_.reset();
    } else if (step == Step::Update) {
        // A plan is walked from the frame after it is made.
        if (plan_) {
            WorkOnPlan(kPlanWorkPerFrame);
            return;
        }
        // Either the plan found no piece big enough, or there was no island to plan on, or the
        // points have all been used up.
        if (!objective || objective->empty()) {
            states.TransitionTo(GAME_STATE(GoHome));
            return;
        }
        // The nearest point is taken, not the next in the list, so the loop can be joined anywhere
        // and walked either way round.
        const int i = ClosestIndex(*objective);
        const glm::vec3 d = (*objective)[static_cast<size_t>(i)] - kingPosition();
        direction += (XZ(unit(d)) - direction) * 0.5f;
        // A point is dropped once the king is within 1 unit or its time is up, so a point the king
        // cannot reach does not hold it. With courage 1 and a draw of 0.5 the next point gets 0.05
        // + 0.0625 = 0.1125 seconds.
        if (sq(d) < 1.0f || !shouldKeepNextPoint) {
            objective->erase(objective->begin() + i);
            shouldKeepNextPoint = TimedBool(courage * 0.05f + r() * 0.125f, true);
        }
        shouldKeepNextPoint.OnUpdate(world().time().deltaTime);
    }
}

void KingAI::GoHome(Step step) {
    King* king = self.get();
    if (step == Step::Enter) {
        shouldStayInside = TimedBool(r() * waitTime + 0.2f, true);
        patience = 1.0f;
        // inside() does the pending shrinking here, when its points are wanted.
        const auto& home = inside();
        insideNext = home && !home->empty() ? Closest(*home) : homePosition();
    } else if (step == Step::Update) {
        if (!king) return;
        const float dt = world().time().deltaTime;
        const glm::vec3 at = kingPosition();
        // Squared distance: a new point is chosen within half a unit of the present one.
        if (sq(at - insideNext) < 0.25f) {
            if (const auto& home = inside(); home && !home->empty()) {
                const glm::vec3 a = RandomExtensions::RandomPick(*home);
                const glm::vec3 b = RandomExtensions::RandomPick(*home);
                // On a convex land the midpoint of two outline points cannot lie outside it, and
                // repeated draws spread the king's wandering over the interior.
                insideNext = (a + b) * 0.5f;
            } else {
                insideNext = homePosition();
            }
        }
        // Patience gains 1 a second, from 1 to 5 in four seconds, and so weakens the pull of
        // danger in onUpdate the longer the king is home.
        patience = std::min(patience + dt, 5.0f);
        // Not normalised: the farther the home point, the stronger the pull.
        direction += (XZ(insideNext - at) - direction) * 0.2f;
        // Outside its land the stay does not count down.
        if (king->mode == King::Mode::Home) shouldStayInside.OnUpdate(dt);
        if (shouldStayInside) return;
        // A damaged own building nearby keeps the king home.
        if (sq(tower) < 1.0f) states.TransitionTo(GAME_STATE(ClaimLand));
    }
}

// Ignores the step and takes 5 percent off the heading per call: after 14 calls it is below half.
// Nothing here leaves this state.
void KingAI::CoolDown(Step) { direction += (glm::vec3(0.0f) - direction) * 0.05f; }

// ---- Planning --------------------------------------------------------------------------

void KingAI::BeginPlan() {
    plan_.reset();
    try {
        const King* king = self.get();
        const Kingdom* own = king ? king->kingdom.get() : nullptr;
        // An empty polygon stands for a king without a kingdom or territory, and the plan then has
        // no own land to cut out.
        areaPoly = own && own->territory ? own->territory->polygon() : Polygon{};

        std::vector<glm::vec3> towers;
        for (engine::SceneObject* o : world().findObjectsWithTag("Tower")) {
            const Unit* u = o->getComponent<Unit>();
            if (!u || !u->isABuilding()) {
                // Level data fault: tell it, then plan nothing, as a planning error does.
                engine::Log::error("[KingAI] \"" + o->name() + "\" is tagged Tower but carries no tower");
                throw ClaimPlan::Failed("a Tower without a tower unit");
            }
            // Whatever is not of the king's own kingdom counts as an enemy's, neutral towers
            // included.
            if (u->kingdom.get() != own) towers.push_back(u->position());
        }
        engine::Log::info("Towers: " + std::to_string(towers.size()));

        const Kingdom* neutral = Kingdoms::Neutral();
        // ClaimPlan needs an island that is not empty. Returning here leaves neither plan nor
        // objective, and ClaimLand's next Update then sends the king home.
        if (!neutral || !neutral->territory || neutral->territory->polygon().empty()) return;
        plan_.emplace(areaPoly, neutral->territory->polygon(), std::move(towers), kingPosition(), courage, react,
                      engine::Random::global());
    } catch (const std::exception&) {
        GiveUpPlan();
    }
}

void KingAI::WorkOnPlan(int budget) {
    if (!plan_) return;
    try {
        // An unfinished plan stays in plan_ and goes on with the next call.
        if (!plan_->Advance(budget)) return;
        // path() refers into the plan, so it is copied out before the plan is destroyed.
        objective = plan_->path();
        plan_.reset();
    } catch (const std::exception&) {
        GiveUpPlan();
    }
}

void KingAI::GiveUpPlan() {
    plan_.reset();
    // ClaimLand treats an empty list and no list alike, but a caller of GeneratePath can tell a
    // failed plan, the empty list, from one that found nothing worth walking.
    objective = std::vector<glm::vec3>{};
    states.TransitionTo(GAME_STATE(GoHome));
}

// Makes the whole plan within one call by giving it an unbounded budget. It replaces the objective
// and any plan under way, and a failure still switches the state to GoHome.
std::optional<std::vector<glm::vec3>> KingAI::GeneratePath() {
    objective.reset();
    BeginPlan();
    WorkOnPlan(INT_MAX);
    return objective;
}

// ---- Channel reactions -----------------------------------------------------------------

void KingAI::OnUpdateBounds(Territory& territory) {
    if (territory.polygon().empty()) return;
    // The outline is just noted here; several changes between two visits home then cost a single
    // Offset when the newest one shrinks.
    landSince_.push_back(territory.polygon());
    if (landSince_.size() > 8) inside();  // a king that never walks home keeps no long list
}

const std::optional<std::vector<glm::vec3>>& KingAI::inside() {
    // The newest land that shrinks gives the points, as if each change had been shrunk in turn.
    for (auto land = landSince_.rbegin(); land != landSince_.rend(); ++land)
        if (const auto shrunk = PolygonHelper::Offset(*land, -0.5)) {
            inside_ = PolygonHelper::FromPolygon(*shrunk);
            break;
        }
    // When none of the collected lands survives the shrinking, the former points in inside_ stay
    // in use.
    landSince_.clear();
    return inside_;
}

void KingAI::OnClaimBegin(Claim&) {}

void KingAI::OnClaimEnd(Claim& claim) {
    engine::Log::info("Claim Ended!");
    states.TransitionTo(GAME_STATE(GoHome));
    // A claim of 10 points adds 0.5, up to a ceiling of 6. Courage sizes the next plan's circles
    // and lengthens the time given to a point.
    courage = std::min(courage + 0.05f * static_cast<float>(claim.path.size()), 6.0f);
}

void KingAI::OnClaimKill(Claim& claim) {
    objective.reset();
    states.TransitionTo(GAME_STATE(GoHome));
    // Losing a claim costs twice what ending one earns: 10 points take courage from 3 to 2, and it
    // does not fall below 1.
    courage = std::max(courage - 0.1f * static_cast<float>(claim.path.size()), 1.0f);
}

void KingAI::OnTerritoryUpdate(engine::Component* source) {
    const King* king = self.get();
    if (!king || !king->kingdom || !source) return;
    // The channel carries other kingdoms' updates too. Being the same pointer as the own territory
    // picks out the right one and also makes the cast valid; the claim events below work the same
    // way.
    if (source == king->kingdom->territory.get()) OnUpdateBounds(*static_cast<Territory*>(source));
}

void KingAI::OnKingdomDestroy(engine::Component* source) {
    const King* king = self.get();
    if (king && source && source == king->kingdom.get()) states.TransitionTo(GAME_STATE(CoolDown));
}

void KingAI::OnClaimBeginEvent(engine::Component* source) {
    const King* king = self.get();
    if (king && source && source == king->claim.get()) OnClaimBegin(*static_cast<Claim*>(source));
}

void KingAI::OnClaimEndEvent(engine::Component* source) {
    const King* king = self.get();
    if (king && source && source == king->claim.get()) OnClaimEnd(*static_cast<Claim*>(source));
}

void KingAI::OnClaimKillEvent(engine::Component* source) {
    const King* king = self.get();
    if (king && source && source == king->claim.get()) OnClaimKill(*static_cast<Claim*>(source));
}

void KingAI::OnLevelPlaying(engine::Component*) { setEnabled(true); }

// ---- Helpers ---------------------------------------------------------------------------

glm::vec3 KingAI::kingPosition() const {
    const King* king = self.get();
    return king ? king->position() : transform().position();
}

glm::vec3 KingAI::homePosition() const {
    const King* king = self.get();
    if (king && king->kingdom) return king->kingdom->position();
    return kingPosition();
}

int KingAI::ClosestIndex(const std::vector<glm::vec3>& points) const {
    const glm::vec3 at = kingPosition();
    int best = -1;
    float bestD = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float d = sq(points[i] - at);
        // With <= the later of equally near points wins. An empty list leaves -1, which a caller
        // must rule out before using it as an index.
        if (best < 0 || d <= bestD) {
            best = static_cast<int>(i);
            bestD = d;
        }
    }
    return best;
}

glm::vec3 KingAI::Closest(const std::vector<glm::vec3>& points) const {
    const int i = ClosestIndex(points);
    return i < 0 ? glm::vec3(0.0f) : points[static_cast<size_t>(i)];
}

glm::vec3 KingAI::Closest(const std::vector<glm::vec3>& points, const glm::vec3&) const { return Closest(points); }

// ---- Reactions -------------------------------------------------------------------------

glm::vec3 KingAI::ReactToDanger() {
    const King* king = self.get();
    if (!king) return glm::vec3(0.0f);
    auto& physics = engine::PhysicsSystem::of(world());
    const engine::QueryFilter filter(physics.layerMask({"Unit", "King"}), true, bodyOf(king));
    const glm::vec3 from = king->position() + glm::vec3(0.0f, 0.1f, 0.0f);
    glm::vec3 s(0.0f);
    // The ring is the same for every rival, so it is built once and shared; hits[i] belongs to
    // ring[i].
    static const std::vector<glm::vec3> ring = Vector3Extensions::Ring(kDangerRays, kDangerRayStep);
    const auto hits = physics.raycastFan(from, ring, 5.0f, filter);
    for (size_t i = 0; i < ring.size(); ++i) {
        const glm::vec3& u = ring[i];
        const auto& hit = hits[i];
        if (!hit) continue;
        const Unit* other = hit->object->getComponent<Unit>();
        // The king itself, buildings and units of its own kingdom are no danger.
        if (!other || other == king || other->isABuilding() || other->kingdom.get() == king->kingdom.get()) continue;
        // A unit hunting this king counts double.
        const float weight = other->target.get() == king ? 2.0f : 1.0f;
        // The push points away from the hit and fades with distance: 0.5 at distance 1, 0.2 at
        // distance 4. A unit struck by several rays counts once for each of them.
        s -= u / (hit->distance + 1.0f) * weight;
    }
    return s;
}

glm::vec3 KingAI::CheckForClaimKillings() {
    const King* king = self.get();
    if (!king) return glm::vec3(0.0f);
    const glm::vec3 pos = king->position();
    // Stands for no trail found, and is far enough out to lose against a point on the map.
    const glm::vec3 far(10000.0f);
    glm::vec3 best = far;
    glm::vec3 off(0.0f);
    float size = 1.0f;
    float a = 1.0f;
    const Kingdom* own = king->kingdom.get();
    const Kingdom* neutral = Kingdoms::Neutral();
    for (const auto& ref : Kingdoms::All()) {
        const Kingdom* k = ref.get();
        if (!k || !k->enabled() || k == own || k == neutral || !k->king) continue;
        const King* enemy = k->king.get();
        const Claim* claim = enemy->claim.get();
        if (!claim || claim->state != Claim::State::Active) continue;
        // Only the older part of a trail can be cut: its newest segment, next to its king,
        // never is. Aiming at the newest points lets two kings that hunt each other's trails
        // stand on each other's heads for good.
        const size_t cuttable = claim->path.size() >= 3 ? claim->path.size() - 2 : 0;
        glm::vec3 p = far;
        float pd = sq(far - pos);
        for (size_t i = 0; i < cuttable; ++i) {
            const glm::vec3& q = claim->path[i];
            const float d = sq(q - pos);
            if (d <= pd) {
                p = q;
                pd = d;
            }
        }
        // The strict comparison keeps out a trail with nothing to cut, whose p is still the far
        // point.
        if (pd < sq(best - pos)) {
            best = p;
            off = enemy->position() - p;
            size = static_cast<float>(claim->path.size());
            // A stronger enemy makes the cut more tempting: a lead of 3 in multiplier gives 3,
            // squared below to 9, while an equal or weaker one counts as 1.
            a = std::clamp(enemy->multiplier() - king->multiplier(), 1.0f, 10.0f);
        }
    }
    const glm::vec3 d = XZ(best - pos);
    const float q = sq(d);
    // The pull is steep near the trail. With a = 1, 10 points and the enemy 3 units from the cut,
    // it is 29 / 17, about 1.7, at distance 2 and 29 / 257, about 0.11, at distance 4. With no
    // trail found the far point makes it practically zero.
    return unit(d) * a * a * (sq(off) + size + 10.0f) / (q * q + 1.0f);
}

glm::vec3 KingAI::CheckForBoosters() {
    const King* king = self.get();
    if (!king) return towards;
    const glm::vec3 p = XZ(king->position());
    auto& physics = engine::PhysicsSystem::of(world());
    const engine::QueryFilter filter(physics.layerMask({"Booster"}), true);
    const Holdable* best = nullptr;
    float bestValue = 0.0f;
    for (engine::Collider* c : physics.overlapSphere(king->position(), 10.0f, filter)) {
        const Holdable* b = c ? c->object().getComponent<Holdable>() : nullptr;
        // The one in its own hands is no find.
        if (!b || b == king->booster.get()) continue;
        // Lower is better: a multiplier of 3 at distance 5 gives 25 / 4 = 6.25 and beats a
        // multiplier of 1 at distance 4, which gives 16 / 2 = 8.
        const float value = sq(XZ(b->transform().position()) - p) / (static_cast<float>(b->multiplier()) + 1.0f);
        if (!best || value <= bestValue) {
            best = b;
            bestValue = value;
        }
    }
    if (!best) {
        // With nothing in reach the last pull fades by a tenth per update instead of stopping at
        // once.
        towards += (glm::vec3(0.0f) - towards) * 0.1f;
        return towards;
    }
    // A king that already holds something at least as good is pushed away from the find, not drawn
    // to it.
    const bool unwanted = king->booster && king->booster->multiplier() >= best->multiplier();
    const glm::vec3 d = XZ(best->transform().position() - p);
    glm::vec3 target = unit(d) * (static_cast<float>(best->multiplier()) + 1.0f) / (sq(d) + 1.0f);
    if (unwanted) target = -target;
    towards += (target - towards) * 0.1f;
    return towards;
}

glm::vec3 KingAI::CheckForTowers() {
    const King* king = self.get();
    if (!king || !king->kingdom || !king->kingdom->units) return glm::vec3(0.0f);
    const Kingdom* own = king->kingdom.get();
    const Unit* t = nullptr;
    for (const auto& ref : *own->units) {
        const Unit* u = ref.get();
        if (!u || !u->isABuilding() || !(u->health() < u->maxHealth) || u->kingdom.get() != own) continue;
        // A king mends only its own capital among castles; a taken castle never heals, and
        // its pull would hold the king at home beside it for good.
        if (u->isACastle() && u != own->capital.get()) continue;
        // The building with the least health left is chosen, by points and not by share of its
        // maximum; of equals, the later.
        if (!t || u->health() <= t->health()) t = u;
    }
    if (!t) return glm::vec3(0.0f);
    const glm::vec3 d = XZ(t->position() - XZ(king->position()));
    const float q = sq(d);
    const float h = king->maxHealth > 0.0f ? king->health() / king->maxHealth : 1.0f;
    // With the king at full health and 2 units away, a building at 20 of 100 pulls with 100 / 82,
    // about 1.2, enough to keep GoHome from leaving; at 50 of 100 it is 100 / 202, about 0.5, and
    // does not. The 2 keeps the divisor above zero.
    const float w = t->maxHealth / (q * std::abs(t->health()) * h + 2.0f);
    return unit(d) * w;
}

glm::vec3 KingAI::SimpleSteer(const glm::vec3& v) {
    const King* king = self.get();
    const glm::vec3 heading = XZ(v);
    // Without a heading on the ground there is no direction to cast in, so the wish goes back
    // unchanged.
    if (!king || sq(heading) <= 0.0f) return v;
    auto& physics = engine::PhysicsSystem::of(world());
    const engine::QueryFilter filter(physics.layerMask({"Unit", "Area"}), true, bodyOf(king));
    // The cast starts 1 unit above the king's position and looks 2 units ahead along the flattened
    // heading.
    const auto hit = physics.sphereCast(king->position() + glm::vec3(0.0f, 1.0f, 0.0f), 0.4f, unit(heading), 2.0f, filter);
    if (!hit) return v;
    const float e = hit->distance;
    // The obstacle's normal is added in full at contact, by half at distance 1 and by a ninth at
    // distance 2, so the king bends away more sharply the nearer it gets.
    return unit(v + hit->normal / (e * e * e + 1.0f));
}

} // namespace game
