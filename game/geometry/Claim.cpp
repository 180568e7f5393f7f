/*
 * Turns the trail behind a king into land. Begin copies the owner's polygon and starts an empty
 * trail, AddPoint extends it, and PositionUpdate tests the king's movement against the trails of
 * rivals. The trail finishes in End, which joins it to a territory and takes that land from the
 * other kingdoms, or in Kill, which drops it. path and the drawn line hold the same points and
 * must change together. poly is a copy, kept current by the Territory.Update broadcast.
 */
#include "game/geometry/Claim.h"

#include <algorithm>
#include <sstream>

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/geometry/Geometry.h"
#include "game/geometry/MeshBuilder.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/ui/SoundBoard.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Claim, [](engine::FieldTable<Claim>& t) {
    t.field("pointGap", &Claim::pointGap).range(0.1, 1);
    t.ref("owner", &Claim::owner);
    t.ref("line", &Claim::line);
    t.ref("sparks", &Claim::sparks);
    t.ref("burst", &Claim::burst);
    t.ref("start", &Claim::start);
    t.ref("end", &Claim::end);
});

namespace {

// Null when the owner, its kingdom or the territory is missing, so callers must test the result.
Territory* ownTerritory(const King* owner) {
    if (!owner || !owner->kingdom) return nullptr;
    return owner->kingdom->territory.get();
}

// Kingdoms in registry order, copied: ending a claim can empty slots meanwhile.
std::vector<engine::Ref<Kingdom>> registry() {
    if (!Kingdoms::instance()) return {};
    return Kingdoms::All();
}

} // namespace

void Claim::onCreate() {
    state = State::Ended;
    path.clear();
    ShowMarkers(false);
    Channel::Subscribe("Kingdom.Destroy", Response::Of(this, &Claim::OnKingdomDestroy));
    Channel::Subscribe("Territory.Update", Response::Of(this, &Claim::OnTerritoryUpdate));
}

// Must name the same topics and methods as onCreate, so that the channel is not left with a
// response to a destroyed claim.
void Claim::onDestroy() {
    Channel::Unsubscribe("Kingdom.Destroy", Response::Of(this, &Claim::OnKingdomDestroy));
    Channel::Unsubscribe("Territory.Update", Response::Of(this, &Claim::OnTerritoryUpdate));
}

void Claim::Begin(const glm::vec3& p) {
    Territory* own = ownTerritory(owner.get());
    // An owner without land gets an empty poly, and the first AddPoint then kills the claim.
    poly = own ? own->polygon() : Polygon{};
    Reset();
    if (sparks) sparks->play();
    state = State::Active;
    Channel::Broadcast("Claim.Begin", this);
    // The start marker stays where the claim began, so it leaves the moving claim object.
    if (start) {
        // The parent changes first, so that the position is set on the marker under its final
        // parent.
        if (owner && owner->kingdom) start->transform().setParent(&owner->kingdom->transform());
        start->transform().setPosition(p + glm::vec3(0.0f, 0.025f, 0.0f));
    }
    ShowMarkers(true);
}

// Loops are cut before p is added, because the probe has to start at the previous point. The call
// can end in Kill, which empties path, so a caller must not count on the trail still being there
// afterwards.
void Claim::AddPoint(const glm::vec3& p) {
    CleanSelfIntersections(p);
    path.push_back(p);
    if (line) line->addPosition(p);
    // The land the trail started from has been taken: nothing to close onto any more.
    if (poly.empty() || !PolygonHelper::IsInsideOf(path.front(), poly)) Kill(true);
}

// Reaching past p along the facing direction makes a crossing count slightly before the king
// arrives at it.
glm::vec3 Claim::Ahead(const glm::vec3& p) const { return p + transform().forward() * 0.5f; }

void Claim::CleanSelfIntersections(const glm::vec3& p) {
    const size_t n = path.size();
    // Two points make only the newest segment, which cannot count as a loop.
    if (n < 3) return;
    const LineSegment probe{path.back(), Ahead(p)};
    // The scan starts at the oldest segment, so if the probe crosses several, the trail is cut
    // back to the earliest of them.
    size_t i = 0;
    while (i + 1 < n && !Geometry::Intersects({path[i], path[i + 1]}, probe)) ++i;
    // The newest segment shares its end with the probe: touching it is no loop.
    if (i + 1 >= n || i >= n - 2) return;
    // Copied out before the resize below, which drops these points.
    BurstAlong(std::vector<glm::vec3>(path.begin() + static_cast<std::ptrdiff_t>(i),
                                      path.begin() + static_cast<std::ptrdiff_t>(n - 2)));
    // With n = 6 and a hit on segment 1, points 1 to 3 burst, only point 0 stays, and AddPoint
    // then appends p after it.
    path.resize(i);
    if (line) line->truncate(static_cast<int>(i));
}

void Claim::PositionUpdate(const glm::vec3& p) {
    King* self = owner.get();
    for (const auto& k : registry()) {
        Kingdom* kingdom = k.get();
        if (!kingdom) continue;
        King* other = kingdom->king.get();
        if (!other || other == self || other->mode == King::Mode::Home) continue;
        Claim* victim = other->claim.get();
        if (!victim || victim == this) continue;
        // Cut comes first in the condition, so a rival's trail is cut whoever the owner is; the
        // doubling needs a player. Two trails cut in one call double _speedF twice.
        if (Cut(*victim, p) && self && self->player) self->player->_speedF *= 2.0f;
    }
    // Moved on only after the loop: Cut probes from the position the last call left here, and
    // setting it earlier would leave the ground covered since then untested.
    lastPos = transform().position();
}

bool Claim::Cut(Claim& v, const glm::vec3& p) {
    const size_t m = v.path.size();
    // A disabled claim cuts nobody, and a trail of fewer than three points has no segment but the
    // newest.
    if (!enabled() || m < 3) return false;
    const LineSegment probe{lastPos, Ahead(p)};
    size_t i = 0;
    while (i + 1 < m && !Geometry::Intersects({v.path[i], v.path[i + 1]}, probe)) ++i;
    // V's newest segment reaches V's king; crossing it is running into the king, not the trail.
    if (i + 1 >= m || i >= m - 2) return false;
    v.Kill(true);
    return true;
}

void Claim::End(Territory& t) {
    // Too short to enclose anything. Kill(false) keeps the booster and plays no sound, but the
    // state becomes Killed, not Ended.
    if (path.size() < 3) {
        Kill(false);
        return;
    }
    Channel::Broadcast("Claim.End", this);
    const Me* me = Me::me();
    // 1.0 when the claim belongs to the kingdom of Me, 0.3 for the others.
    SoundBoard::Play(SoundBoard::Cue::ClaimClosed, me && owner && owner->kingdom.get() == me->kingdom.get() ? 1.0f : 0.3f);
    BurstAlong(path);
    const float multiplier = owner ? owner->multiplier() : 0.0f;
    std::ostringstream text;
    text << "multiplier:" << multiplier;
    engine::Log::info(text.str());

    // A copy, so that the points handed to Join do not depend on path while it runs.
    const std::vector<glm::vec3> trail = path;
    // Held as a Ref so the test after Join can tell whether the territory is still there; t itself
    // is not used after that call.
    engine::Ref<Territory> joined = &t;
    t.Join(trail, multiplier);
    if (joined) {
        // The whole enlarged land leaves every other kingdom, not only the new piece.
        const Polygon land = joined->polygon();
        const Kingdom* mine = joined->kingdom.get();
        for (const auto& k : registry()) {
            Kingdom* kingdom = k.get();
            if (!kingdom || kingdom == mine) continue;
            if (Territory* other = kingdom->territory.get()) other->Subtract(land);
        }
    }
    Reset();
    if (sparks) sparks->stop();
    state = State::Ended;
    ShowMarkers(false);
}

// loseBooster is true when the trail was cut or its starting land was taken, and false for a trail
// too short to close. The king goes back to Free in both cases. The broadcast and the burst come
// before Reset, while path still holds the points.
void Claim::Kill(bool loseBooster) {
    Channel::Broadcast("Claim.Kill", this);
    if (loseBooster) SoundBoard::Play(SoundBoard::Cue::TrailCut);
    if (King* king = owner.get()) {
        king->mode = King::Mode::Free;
        if (loseBooster) king->ReleaseBooster();
    }
    BurstAlong(path);
    Reset();
    if (sparks) sparks->stop();
    state = State::Killed;
    ShowMarkers(false);
}

void Claim::AddTerritory(Territory& t) {
    // Keeps overlaps free of duplicates; Reset empties it for the next claim.
    for (const auto& o : overlaps)
        if (o.get() == &t) return;
    overlaps.emplace_back(&t);
}

// The start and end markers are not repainted here: they take the line's material the next time
// ShowMarkers(true) runs.
void Claim::Repaint(const engine::MaterialPtr& m) {
    if (line) line->material = m;
    if (sparks) sparks->material = m;
    if (burst) burst->material = m;
}

// Empties path and line together, since CleanSelfIntersections truncates both at the same index.
// poly, state and the markers are left to the caller.
void Claim::Reset() {
    overlaps.clear();
    path.clear();
    if (line) line->clear();
}

void Claim::ShowMarkers(bool show) {
    for (engine::SceneObject* marker : {start.get(), end.get()}) {
        if (!marker) continue;
        marker->setActive(show);
        if (show && line)
            for (engine::MeshRenderer* r : marker->getComponents<engine::MeshRenderer>()) r->setMaterial(line->material);
    }
}

void Claim::BurstAlong(const std::vector<glm::vec3>& points) {
    engine::ParticleSystem* b = burst.get();
    // front() below needs at least one burst to exist.
    if (!b || b->bursts.empty()) return;
    b->shapeMesh = MeshBuilder::MeshFromPoints(points, transform(), 0.1f);
    const int n = static_cast<int>(points.size());
    // The particle count grows with the trail: 10 points give 40 to 60. Only the first burst is
    // adjusted.
    b->bursts.front().minCount = 4 * n;
    b->bursts.front().maxCount = 6 * n;
    b->play();
}

void Claim::OnKingdomDestroy(engine::Component* source) {
    if (!source || !owner || !owner->kingdom) return;
    // The broadcast can be about any kingdom, so only the owner's own one counts. The whole object
    // goes, not just this component.
    if (source == owner->kingdom.get()) world().destroy(&object());
}

void Claim::OnTerritoryUpdate(engine::Component* source) {
    Territory* own = ownTerritory(owner.get());
    // Testing own first keeps a broadcast without a source from matching a missing territory.
    if (own && source == own) poly = own->polygon();
}

} // namespace game
