/*
 * Turns a view of the battle into touches of one finger. On every reactEvery-th frame with the
 * finger down, frame asks decide for a heading; decide keeps to a running sidestep, or else passes
 * plan's wish through the sidestep helper. plan either cuts a rival's trail or follows a cycle of
 * legs: out, sideways, home. The heading becomes a drag spread over several frames. Leg, drag and
 * finger state carry over between calls, so frame has to be called once per frame.
 */
#include "game/sim/FingerPilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/input/InputState.h"
#include "engine/physics/RigidBody.h"
#include "game/control/Player.h"
#include "game/geometry/Claim.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "game/units/UnitManager.h"

namespace game {

namespace {

// Differs from the id 0 that SimDriver's scripts use, so the two fingers stay apart.
constexpr int kFinger = 7;
constexpr float kMargin = 120.0f;  // pixels kept from the screen's edges

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

// Gives zero for a vector too short to divide by, which callers can test for.
glm::vec2 unit(glm::vec2 v) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec2(0.0f);
}

glm::vec2 rotate(glm::vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The centre and the mean radius of a land's outline.
void measure(const Territory* t, glm::vec2& centre, float& radius) {
    centre = glm::vec2(0.0f);
    radius = 0.0f;
    if (!t) return;
    const std::vector<glm::vec3> points = PolygonHelper::FromPolygon(t->polygon());
    if (points.empty()) return;
    for (const glm::vec3& p : points) centre += flat(p);
    // The mean of the outline's points, not of its area, so closely spaced points pull the centre
    // towards them.
    centre /= float(points.size());
    for (const glm::vec3& p : points) radius += glm::length(flat(p) - centre);
    radius /= float(points.size());
}

} // namespace

glm::vec2 FingerPilot::plan() {
    const Me* me = Me::me();
    Kingdom* mine = me ? me->kingdom.get() : nullptr;
    King* king = mine ? mine->king.get() : nullptr;
    if (!king || !king->player || !king->player->body()) return glm::vec2(0.0f);
    const glm::vec2 at = flat(king->position());
    glm::vec2 land;
    float landRadius = 0.0f;
    measure(mine->territory.get(), land, landRadius);
    glm::vec2 island;
    float islandRadius = 0.0f;
    measure(Kingdoms::Neutral() ? Kingdoms::Neutral()->territory.get() : nullptr, island, islandRadius);
    const glm::vec2 home = mine->capital ? flat(mine->capital->transform().position()) : land;

    // A rival king near, or a few of its soldiers closing in.
    bool threat = false;
    for (const auto& k : Kingdoms::All()) {
        if (!k || k.get() == mine) continue;
        if (k->king && glm::length(flat(k->king->position()) - at) < danger) threat = true;
        int near = 0;
        // Two soldiers within 3.5 units count as a threat; the king is left out because the wider
        // check above covers it.
        if (k->units)
            for (const auto& u : *k->units)
                if (u && u.get() != k->king.get() && glm::length(flat(u->position()) - at) < danger * 0.5f) ++near;
        if (near >= 2) threat = true;
    }
    const bool inside = king->mode == King::Mode::Home;
    const float dt = float(reactEvery) / 60.0f;
    // Advances by 0.25 s per call. decide skips plan during a sidestep, so the leg's clock stands
    // still meanwhile.
    legTime_ += dt;

    // A rival out drawing its trail near by: run across the older part of it, which kills
    // that king, unless the king itself stands between.
    glm::vec2 cut{0.0f};
    float cutDistance = reach;
    for (const auto& k : Kingdoms::All()) {
        if (!k || k.get() == mine || k.get() == Kingdoms::Neutral() || !k->king) continue;
        const Claim* claim = k->king->claim.get();
        if (!claim || claim->state != Claim::State::Active || claim->path.size() < 4) continue;
        const float rival = glm::length(flat(k->king->position()) - at);
        // Leaves out the path's last two points: of six, only indexes 0 to 3 are tried.
        for (size_t i = 0; i + 2 < claim->path.size(); ++i) {
            const float d = glm::length(flat(claim->path[i]) - at);
            if (d < cutDistance && d < rival) {
                cutDistance = d;
                cut = flat(claim->path[i]);
            }
        }
    }
    if (cutDistance < reach) {
        // Forgets the current loop, so once the trail is out of reach the king heads home or, if
        // already inside, starts a new one.
        leg_ = Leg::Home;
        legTime_ = 0.0f;
        return unit(cut - at);
    }

    if (inside && leg_ == Leg::Home && !threat) {
        // A new loop: out towards the open island, bending one way, sized to the land.
        std::uniform_real_distribution<float> spread(-1.1f, 1.1f);
        out_ = unit(rotate(unit(island - land), spread(random_)));
        if (glm::length(out_) == 0.0f) out_ = {0.0f, 1.0f};
        turn_ = std::bernoulli_distribution(0.5)(random_) ? 1.0f : -1.0f;
        // A land of radius 4 gives 1.4 s out and 1.1 s sideways; with looks 0.25 s apart these end
        // at 1.5 s and 1.25 s.
        outTime_ = 0.8f + 0.15f * landRadius;
        sideTime_ = 0.7f + 0.1f * landRadius;
        leg_ = Leg::Out;
        legTime_ = 0.0f;
    }
    // Turns back before the shore, at 85% of the island's mean radius.
    if (!inside && (threat || glm::length(at - island) > islandRadius * 0.85f)) leg_ = Leg::Home;
    if (leg_ == Leg::Out && legTime_ > outTime_) {
        leg_ = Leg::Side;
        legTime_ = 0.0f;
    } else if (leg_ == Leg::Side && legTime_ > sideTime_) {
        leg_ = Leg::Home;
        legTime_ = 0.0f;
    }
    switch (leg_) {
    case Leg::Out: return out_;
    // A quarter turn: out_ (0, 1) with turn_ +1 gives (-1, 0).
    case Leg::Side: return rotate(out_, turn_ * 1.5708f);
    case Leg::Home: return unit(home - at);
    }
    return glm::vec2(0.0f);
}

glm::vec2 FingerPilot::decide() {
    const Me* me = Me::me();
    const King* king = me && me->kingdom ? me->kingdom->king.get() : nullptr;
    if (!king) return glm::vec2(0.0f);
    glm::vec2 heading;
    if (sidestep_.stepping(flat(king->position()), float(reactEvery) / 60.0f, heading)) return heading;
    return sidestep_.choose(plan(), random_);
}

void FingerPilot::frame(engine::InputState& input) {
    const glm::vec2 screen(float(input.screenWidth()), float(input.screenHeight()));
    ++frame_;
    if (lift_) {
        input.touchUp(kFinger, finger_);
        down_ = lift_ = false;
        return;
    }
    if (!down_) {
        finger_ = screen * 0.5f;
        input.touchDown(kFinger, finger_);
        down_ = true;
        return;
    }
    if (frame_ % reactEvery == 0) {
        const glm::vec2 want = decide();
        const Me* me = Me::me();
        const King* king = me && me->kingdom ? me->kingdom->king.get() : nullptr;
        glm::vec2 heading = want;
        if (king && king->player && king->player->body()) {
            const glm::vec3 v = king->player->body()->velocity();
            if (glm::length(flat(v)) > 0.5f) heading = unit(flat(v));
        }
        // Towards the wish, and a little more against where the king runs now.
        drag_ = glm::length(want) > 0.0f ? want * dragPixels + (want - heading) * (dragPixels * 0.6f) : glm::vec2(0.0f);
        dragLeft_ = dragFrames;
        const glm::vec2 end = finger_ + drag_;
        if (end.x < kMargin || end.y < kMargin || end.x > screen.x - kMargin || end.y > screen.y - kMargin) {
            // Off the edge: lift and put the finger down again at the centre first.
            lift_ = true;
            // The drag stays pending: the finger goes up next frame, down at the centre the frame
            // after, and then makes its five moves from there.
            return;
        }
    }
    if (dragLeft_ > 0) {
        finger_ += drag_ / float(dragFrames);
        --dragLeft_;
        input.touchMove(kFinger, finger_);
    }
}

} // namespace game
