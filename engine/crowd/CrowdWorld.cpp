/*
 * Moves a crowd of circles in the plane and answers casts and searches against them. Agents live
 * in parallel arrays indexed by slot, and an id pairs a slot with a generation, so ids kept after
 * removal go dead. step() moves agents by velocity, calls separate() to undo overlaps, takes away
 * blocked velocity, follows the surface and calls findEvents(). Queries share one grid that is
 * marked stale by changes to positions, radii or membership and rebuilt by ensureGrid() on next
 * use, so even const calls may rebuild it. Height matters to casts alone; separation and reach
 * work in plan.
 */
#include "engine/crowd/CrowdWorld.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/geometric.hpp>

namespace engine {

namespace {

glm::vec2 plan(const glm::vec3& v) { return {v.x, v.z}; }

// Team 0 meets everyone, itself included; other teams meet only those unlike them.
bool teamsMeet(uint32_t a, uint32_t b) { return a == 0 || b == 0 || a != b; }

// Pairs are searched this much wider than touching: separation moves agents while it works.
constexpr float kPairSlack = 0.05f;
// How far apart a reach and what it met may drift before the overlap ends.
constexpr float kKeep = 0.02f;

} // namespace

// The agent comes first in the key, so lists built agent by agent in slot order are sorted as a
// whole once each agent's part is.
bool CrowdWorld::Overlap::operator<(const Overlap& o) const {
    return std::tie(agent, agentGen, obstacle, other, otherGen, otherUser) <
           std::tie(o.agent, o.agentGen, o.obstacle, o.other, o.otherGen, o.otherUser);
}

bool CrowdWorld::Overlap::same(const Overlap& o) const { return !(*this < o) && !(o < *this); }

CrowdWorld::CrowdWorld(float cellSize) : cellSize_(cellSize > 0.0f ? cellSize : 0.5f) {}

CrowdId CrowdWorld::add(const CrowdAgentDesc& d) {
    uint32_t s;
    // The slot freed last is reused first. Its generation was raised by remove() and is left alone
    // here, which keeps old ids dead.
    if (!free_.empty()) {
        s = free_.back();
        free_.pop_back();
    } else {
        s = static_cast<uint32_t>(pos_.size());
        pos_.emplace_back();
        vel_.emplace_back();
        facing_.emplace_back();
        y_.push_back(0);
        radius_.push_back(0);
        height_.push_back(0);
        reachOffset_.push_back(0);
        reachRadius_.push_back(0);
        team_.push_back(0);
        flags_.push_back(0);
        gen_.push_back(0);
        cell_.push_back(0);
        layer_.push_back(0);
        user_.push_back(0);
        alive_.push_back(0);
    }
    pos_[s] = plan(d.position);
    y_[s] = d.position.y;
    vel_[s] = glm::vec2(0.0f);
    facing_[s] = glm::vec2(0.0f, 1.0f);
    radius_[s] = std::max(d.radius, 0.0f);
    height_[s] = std::max(d.height, 0.0f);
    reachOffset_[s] = d.reachOffset;
    reachRadius_[s] = std::max(d.reachRadius, 0.0f);
    team_[s] = d.team;
    flags_[s] = 0;
    cell_[s] = 0;
    layer_[s] = d.layer;
    user_[s] = d.user;
    alive_[s] = 1;
    ++live_;
    gridStale_ = true;
    return idOf(s);
}

void CrowdWorld::remove(CrowdId id) {
    if (!live(id)) return;
    alive_[id.index] = 0;
    // Raising the generation makes every copy of the id dead at once; the slot's values stay until
    // add() writes over them.
    ++gen_[id.index];
    free_.push_back(id.index);
    --live_;
    gridStale_ = true;
}

bool CrowdWorld::contains(CrowdId id) const { return live(id); }

glm::vec3 CrowdWorld::position(CrowdId id) const {
    if (!live(id)) return glm::vec3(0.0f);
    return {pos_[id.index].x, y_[id.index], pos_[id.index].y};
}
void CrowdWorld::setPosition(CrowdId id, const glm::vec3& p) {
    if (!live(id)) return;
    pos_[id.index] = plan(p);
    y_[id.index] = p.y;
    cell_[id.index] = 0;  // the surface finds it again
    gridStale_ = true;
}
glm::vec2 CrowdWorld::velocity(CrowdId id) const { return live(id) ? vel_[id.index] : glm::vec2(0.0f); }
void CrowdWorld::setVelocity(CrowdId id, const glm::vec2& v) {
    if (live(id)) vel_[id.index] = v;
}
glm::vec2 CrowdWorld::facing(CrowdId id) const { return live(id) ? facing_[id.index] : glm::vec2(0.0f); }
void CrowdWorld::setFacing(CrowdId id, const glm::vec2& f) {
    if (live(id)) facing_[id.index] = f;
}
float CrowdWorld::radius(CrowdId id) const { return live(id) ? radius_[id.index] : 0.0f; }
void CrowdWorld::setRadius(CrowdId id, float r) {
    if (!live(id)) return;
    radius_[id.index] = std::max(r, 0.0f);
    // The grid's cell side and search margin come from the widest radius, so a new radius can put
    // both out of date.
    gridStale_ = true;
}
void CrowdWorld::setHeight(CrowdId id, float h) {
    if (live(id)) height_[id.index] = std::max(h, 0.0f);
}
void CrowdWorld::setTeam(CrowdId id, uint32_t team) {
    if (live(id)) team_[id.index] = team;
}
void CrowdWorld::setLayer(CrowdId id, int layer) {
    if (live(id)) layer_[id.index] = layer;
}
void CrowdWorld::setReach(CrowdId id, float offset, float r) {
    if (!live(id)) return;
    reachOffset_[id.index] = offset;
    reachRadius_[id.index] = std::max(r, 0.0f);
}
uint32_t CrowdWorld::flags(CrowdId id) const { return live(id) ? flags_[id.index] : 0u; }
void CrowdWorld::setFlags(CrowdId id, uint32_t f) {
    if (live(id)) flags_[id.index] = f;
}
uint64_t CrowdWorld::user(CrowdId id) const { return live(id) ? user_[id.index] : 0u; }

void CrowdWorld::setFriction(float contact, float ground) {
    // A value that is not finite falls back to 1 for contacts and 0 for the ground, so it can't
    // spread into velocities.
    contactFriction_ = std::isfinite(contact) ? std::max(contact, 0.0f) : 1.0f;
    groundFriction_ = std::isfinite(ground) ? std::max(ground, 0.0f) : 0.0f;
}

void CrowdWorld::setObstacles(std::vector<CrowdObstacleDesc> obstacles) {
    obstacles_ = std::move(obstacles);
    push_.assign(obstacles_.size(), glm::vec2(0.0f));
}

void CrowdWorld::ensureGrid() const {
    if (!gridStale_) return;
    float widest = 0.0f;
    for (size_t s = 0; s < pos_.size(); ++s)
        if (alive_[s]) widest = std::max(widest, radius_[s]);
    maxRadius_ = widest;
    // A cell is at least as wide as the widest agent, so a search round one agent covers few cells
    // however large agents are. With cellSize_ 0.5 and a widest radius of 0.4 the side is 0.8.
    grid_.build(pos_, alive_, std::max(cellSize_, 2.0f * widest));
    gridStale_ = false;
}

// Agents are filed by their centres, so the box is widened by the largest radius to catch those
// that only reach into it. Callers get candidates and must test the exact distance themselves.
template <class F>
void CrowdWorld::forNear(glm::vec2 lo, glm::vec2 hi, F&& f) const {
    ensureGrid();
    grid_.visit(lo - glm::vec2(maxRadius_), hi + glm::vec2(maxRadius_), f);
}

void CrowdWorld::step(float dt, const CrowdSurface* surface) {
    const size_t n = pos_.size();
    start_.assign(pos_.begin(), pos_.end());
    pairStart_.assign(n, 0);
    pairEnd_.assign(n, 0);
    const bool moves = std::isfinite(dt) && dt > 0.0f;
    if (moves)
        for (size_t s = 0; s < n; ++s)
            if (alive_[s] && !(flags_[s] & kPinned)) pos_[s] += vel_[s] * dt;
    gridStale_ = true;
    push_.assign(obstacles_.size(), glm::vec2(0.0f));
    pushMost_.assign(obstacles_.size(), 0.0f);
    // Kept to tell how far separation pushed each agent: pos_ - moved_ is the whole push,
    // byObstacle_ the part due to obstacles.
    moved_.assign(pos_.begin(), pos_.end());
    byObstacle_.assign(n, glm::vec2(0.0f));
    giving_.assign(n, 0.0f);
    separate();
    // A crowd pushes an obstacle no harder than its hardest single push: many agents in the
    // way slow it as one does, and never pin it in place.
    for (size_t o = 0; o < push_.size(); ++o) {
        // Two agents pushing 0.02 the same way sum to 0.04 and are cut back to 0.02; equal pushes
        // from opposite sides already cancel in the sum.
        const float len = glm::length(push_[o]);
        if (len > pushMost_[o] && len > 0.0f) push_[o] *= pushMost_[o] / len;
    }
    // Contacts and the surface's edge take away the velocity that heads into them, as an
    // inelastic contact would, and the sideways part loses that much times the contact
    // friction, so an agent pressing on another slides round it rather than spinning off. An
    // obstacle that gives way (its share) leaves that part of the push. Pushes move agents but
    // give them no speed. The ground slows every agent a little, as friction slows a body
    // walking on it.
    const float friction = contactFriction_;
    auto block = [friction](glm::vec2& v, glm::vec2 away, float keep) {
        const float len = glm::length(away);
        if (!(len > 1e-7f)) return;
        const glm::vec2 nrm = away / len;
        // With v (-2, 1), away (1, 0), keep 0 and friction 0.25, into is -2: the heading part
        // goes, leaving (0, 1), and the sideways speed falls by 0.5 to give (0, 0.5).
        const float into = glm::dot(v, nrm) * (1.0f - keep);
        if (into >= 0.0f) return;
        v -= nrm * into;
        const float side = glm::length(v);
        if (side > 1e-9f) v *= std::max(0.0f, side + into * friction) / side;
    };
    const float slowing = moves ? groundFriction_ * dt : 0.0f;
    for (size_t s = 0; s < n; ++s) {
        if (!alive_[s] || (flags_[s] & kPinned)) continue;
        // Taken off the speed as a fixed amount, not as a fraction, so an agent left alone comes
        // to a full stop.
        if (slowing > 0.0f) {
            const float speed = glm::length(vel_[s]);
            if (speed > 1e-9f) vel_[s] *= std::max(0.0f, speed - slowing) / speed;
        }
        // The push from agents and the push from obstacles are handled apart, because only the
        // latter may leave part of the velocity (giving_).
        block(vel_[s], pos_[s] - moved_[s] - byObstacle_[s], 0.0f);
        block(vel_[s], byObstacle_[s], giving_[s]);
        if (!surface || !moves) continue;
        // Walked from where the step began, so the surface judges the whole move, separation
        // included; cell_ carries the agent's place on it from step to step.
        const glm::vec3 to = surface->move({start_[s].x, y_[s], start_[s].y}, {pos_[s].x, y_[s], pos_[s].y}, cell_[s]);
        // What the surface refused counts as a push back from its edge. pos_ still holds the
        // wished place here, so this must come before it is overwritten.
        block(vel_[s], plan(to) - pos_[s], 0.0f);
        pos_[s] = plan(to);
        y_[s] = to.y;
    }
    // Separation and the surface moved agents after the grid was built, and findEvents() searches
    // it.
    gridStale_ = true;
    findEvents();
}

// Finds close pairs once, then corrects them over several passes, so an agent pushed against a new
// neighbour from beyond the slack is left for the next step.
void CrowdWorld::separate() {
    const size_t n = pos_.size();
    ensureGrid();
    pairs_.clear();
    for (uint32_t i = 0; i < n; ++i) {
        if (!alive_[i]) continue;
        const size_t first = pairs_.size();
        const glm::vec2 p = pos_[i];
        const float reach = radius_[i] + kPairSlack;
        grid_.visit(p - glm::vec2(reach + maxRadius_), p + glm::vec2(reach + maxRadius_), [&](uint32_t j) {
            if (j <= i) return;
            const float r = reach + radius_[j];
            const glm::vec2 d = pos_[j] - p;
            if (glm::dot(d, d) < r * r) pairs_.push_back(j);
        });
        // Pairs in slot order: the same pass whatever the grid's cells.
        std::sort(pairs_.begin() + static_cast<long>(first), pairs_.end());
        pairStart_[i] = static_cast<uint32_t>(first);
        pairEnd_[i] = static_cast<uint32_t>(pairs_.size());
    }
    // Each pass corrects pair by pair, in slot order, on positions already corrected.
    for (int it = 0; it < iterations_; ++it) {
        bool any = false;
        for (uint32_t i = 0; i < n; ++i) {
            if (!alive_[i]) continue;
            const float wi = (flags_[i] & kPinned) ? 0.0f : 1.0f;
            for (uint32_t k = pairStart_[i]; k < pairEnd_[i]; ++k) {
                const uint32_t j = pairs_[k];
                const float wj = (flags_[j] & kPinned) ? 0.0f : 1.0f;
                if (wi + wj == 0.0f) continue;
                const glm::vec2 d = pos_[j] - pos_[i];
                const float r = radius_[i] + radius_[j];
                const float q = glm::dot(d, d);
                if (q >= r * r) continue;
                const float len = std::sqrt(q);
                // Agents on one spot part along x, the lower slot to the left.
                const glm::vec2 nrm = len > 1e-6f ? d / len : glm::vec2(1.0f, 0.0f);
                // Radii 0.5 and 0.5 at distance 0.6 overlap by 0.4: each moves 0.2, or the free
                // one the whole 0.4 when the other is pinned.
                const glm::vec2 fix = nrm * ((r - len) / (wi + wj));
                pos_[i] -= fix * wi;
                pos_[j] += fix * wj;
                any = true;
            }
            if (wi == 0.0f) continue;
            for (size_t o = 0; o < obstacles_.size(); ++o) {
                const CrowdObstacleDesc& ob = obstacles_[o];
                const glm::vec2 d = pos_[i] - plan(ob.position);
                const float r = radius_[i] + ob.radius;
                const float q = glm::dot(d, d);
                if (q >= r * r) continue;
                const float len = std::sqrt(q);
                const glm::vec2 nrm = len > 1e-6f ? d / len : glm::vec2(1.0f, 0.0f);
                // The agent takes the whole correction; the obstacle's own answer is gathered in
                // push_ for the caller to apply.
                const glm::vec2 fix = nrm * (r - len);
                pos_[i] += fix;
                byObstacle_[i] += fix;
                any = true;
                // An agent of the obstacle's own team gives way to it and never holds it back.
                if (!teamsMeet(team_[i], ob.team)) continue;
                // With several obstacles the largest share counts for all of them in step().
                giving_[i] = std::max(giving_[i], ob.share);
                // Only the first pass counts toward the push: later ones meet leftovers of the
                // same overlap and would add it again.
                if (it == 0) {
                    push_[o] -= fix * ob.share;
                    pushMost_[o] = std::max(pushMost_[o], (r - len) * ob.share);
                }
            }
        }
        if (!any) break;
    }
}

// Gathers this step's overlaps into found_, then compares them with the last step's in overlaps_;
// both lists are sorted, so one walk over them finds what ended and another what began.
void CrowdWorld::findEvents() {
    found_.clear();
    const size_t n = pos_.size();
    for (uint32_t i = 0; i < n; ++i) {
        if (!alive_[i] || reachRadius_[i] <= 0.0f) continue;
        const size_t first = found_.size();
        const glm::vec2 c = pos_[i] + facing_[i] * reachOffset_[i];
        const float rr = reachRadius_[i];
        // An overlap holds until the gap passes kKeep, as contacts persist in a physics engine:
        // an agent grazing the edge does not leave and enter again every step.
        auto meets = [&](float q, float r, const Overlap& o) {
            // With r 1, a new overlap starts below 1, while one already in overlaps_ holds until
            // 1.02. The search below needs overlaps_ sorted.
            if (q < r * r) return true;
            if (q >= (r + kKeep) * (r + kKeep)) return false;
            return std::binary_search(overlaps_.begin(), overlaps_.end(), o);
        };
        forNear(c - glm::vec2(rr + kKeep), c + glm::vec2(rr + kKeep), [&](uint32_t j) {
            if (j == i || !teamsMeet(team_[i], team_[j])) return;
            const glm::vec2 d = pos_[j] - c;
            const Overlap o{i, gen_[i], false, j, gen_[j], 0};
            if (meets(glm::dot(d, d), rr + radius_[j], o)) found_.push_back(o);
        });
        for (size_t k = 0; k < obstacles_.size(); ++k) {
            const CrowdObstacleDesc& ob = obstacles_[k];
            if (!teamsMeet(team_[i], ob.team)) continue;
            const glm::vec2 d = plan(ob.position) - c;
            // Obstacles have no slot, as their list is replaced whole; the user value identifies
            // them from step to step, so it must be unique and lasting.
            const Overlap o{i, gen_[i], true, 0, 0, ob.user};
            if (meets(glm::dot(d, d), rr + ob.radius, o)) found_.push_back(o);
        }
        std::sort(found_.begin() + static_cast<long>(first), found_.end());
    }

    events_.clear();
    // An agent removed since the last step causes no exit event, whichever side of the overlap it
    // was on; obstacles are not checked.
    auto still = [this](const Overlap& o) { return live({o.agent, o.agentGen}) && (o.obstacle || live({o.other, o.otherGen})); };
    auto event = [this](const Overlap& o, bool enter) {
        CrowdEvent e;
        e.agent = {o.agent, o.agentGen};
        e.enter = enter;
        e.obstacle = o.obstacle;
        if (!o.obstacle) e.other = {o.other, o.otherGen};
        e.otherUser = o.otherUser;
        return e;
    };
    // Exits first, then entries, each in key order.
    size_t a = 0, b = 0;
    while (a < overlaps_.size()) {
        // Found now but not before: an entry, left for the second walk.
        if (b < found_.size() && found_[b] < overlaps_[a]) {
            ++b;
        } else if (b < found_.size() && overlaps_[a].same(found_[b])) {
            ++a;
            ++b;
        } else {
            if (still(overlaps_[a])) events_.push_back(event(overlaps_[a], false));
            ++a;
        }
    }
    a = 0;
    b = 0;
    while (b < found_.size()) {
        if (a < overlaps_.size() && overlaps_[a] < found_[b]) {
            ++a;
        } else if (a < overlaps_.size() && overlaps_[a].same(found_[b])) {
            ++a;
            ++b;
        } else {
            events_.push_back(event(found_[b], true));
            ++b;
        }
    }
    overlaps_.swap(found_);
}

// The direction need not be of unit length. d is the plan part of the unit direction and a its
// squared length, while t counts distance in space: (3, 4, 0) gives d (0.6, 0) and a 0.36.
CrowdWorld::Ray::Ray(const glm::vec3& from, const glm::vec3& direction, float maxDistance, float grow_)
    : origin(from), length(maxDistance), grow(grow_) {
    const float len = glm::length(direction);
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return;
    d3 = direction / len;
    o = plan(origin);
    d = plan(d3);
    a = glm::dot(d, d);
    valid = a >= 1e-10f;  // straight up or down: no side to meet
}

// Solves |m + d t| = r, that is a t^2 + 2 b t + c = 0, for the ray against an upright cylinder,
// then cuts the span to the cylinder's height.
std::optional<CrowdWorld::Entry> CrowdWorld::enter(uint32_t j, const Ray& ray) const {
    const float r = radius_[j] + ray.grow;
    const glm::vec2 m = ray.o - pos_[j];
    const float c = glm::dot(m, m) - r * r;
    if (c <= 0.0f) return std::nullopt;  // starts inside
    const float b = glm::dot(m, ray.d);
    const float disc = b * b - ray.a * c;
    // The ray starts outside here, so with b at or above 0 it comes no nearer to the circle.
    if (b >= 0.0f || disc < 0.0f) return std::nullopt;
    const float root = std::sqrt(disc);
    // Inside the circle in plan over [t0, t1], within the height over [lo, hi].
    const float t0 = (-b - root) / ray.a, t1 = (-b + root) / ray.a;
    float lo = t0, hi = t1;
    const float bottom = y_[j] - ray.grow, top = y_[j] + height_[j] + ray.grow;
    if (std::abs(ray.d3.y) < 1e-9f) {
        if (ray.origin.y < bottom || ray.origin.y > top) return std::nullopt;
    } else {
        const float ya = (bottom - ray.origin.y) / ray.d3.y, yb = (top - ray.origin.y) / ray.d3.y;
        lo = std::max(lo, std::min(ya, yb));
        hi = std::min(hi, std::max(ya, yb));
    }
    const float t = std::max(lo, 0.0f);
    if (t > hi || t > ray.length) return std::nullopt;
    // The ray meets the side if it was already within the height at t0; coming into the height
    // later means it entered through a cap.
    return Entry{t, t <= t0};
}

CrowdHit CrowdWorld::hitAt(uint32_t j, const Ray& ray, const Entry& e) const {
    const float t = e.t;
    CrowdHit h;
    h.agent = idOf(j);
    h.distance = t;
    if (!e.side) {
        h.normal = {0.0f, ray.d3.y > 0.0f ? -1.0f : 1.0f, 0.0f};  // through a cap
    } else {
        const glm::vec2 nrm = (ray.o + ray.d * t - pos_[j]) / (radius_[j] + ray.grow);
        h.normal = {nrm.x, 0.0f, nrm.y};
    }
    // Steps back from the sphere's centre to the point it touches; with grow 0 that is the point
    // on the ray.
    h.point = ray.origin + ray.d3 * t - h.normal * ray.grow;
    return h;
}

std::optional<CrowdHit> CrowdWorld::castCircle(const glm::vec3& origin, const glm::vec3& direction,
                                               float maxDistance, float grow, uint32_t mask) const {
    const Ray ray(origin, direction, maxDistance, grow);
    if (!ray.valid) return std::nullopt;
    Nearest best;
    auto test = [&](uint32_t j) {
        if ((mask >> layer_[j]) & 1u) best.offer(j, enter(j, ray));
    };
    // Along the ray two cells' length at a time, stopping once a hit lies within the stretch
    // searched: in a crowd the first agent is near, and what lies behind it is never looked at.
    ensureGrid();
    const float stride = 2.0f * grid_.cell();
    const float planLength = std::sqrt(ray.a);
    // t is a distance in space, so a stretch of stride in plan takes stride / planLength of it:
    // with cells of 0.5 and planLength 0.6, steps of about 1.67.
    for (float t = 0.0f; t < maxDistance; t += stride / planLength) {
        const float end = std::min(t + stride / planLength, maxDistance);
        const glm::vec2 p0 = ray.o + ray.d * t, p1 = ray.o + ray.d * end;
        forNear(glm::min(p0, p1) - glm::vec2(grow), glm::max(p0, p1) + glm::vec2(grow), test);
        // A hit beyond end is not final: an agent in the next stretch may be nearer.
        if (best.found && best.entry.t <= end) break;
    }
    if (!best.found) return std::nullopt;
    return hitAt(best.slot, ray, best.entry);
}

std::optional<CrowdHit> CrowdWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t mask) const {
    return castCircle(origin, direction, maxDistance, 0.0f, mask);
}

void CrowdWorld::raycastFan(const glm::vec3& origin, const std::vector<glm::vec3>& directions, float maxDistance,
                            uint32_t mask, std::vector<std::optional<CrowdHit>>& out) const {
    out.assign(directions.size(), std::nullopt);
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return;
    // Every agent a ray could meet, found once: the nearest hit of each ray is then the same
    // whichever of them it is looked for among (least distance, then least slot). Found a
    // little wider than the rays reach: what they meet never depends on rounding here.
    const glm::vec2 o = plan(origin);
    const float reach = maxDistance * 1.001f + 1e-3f;
    fanOrder_.clear();
    auto gather = [&](uint32_t j) {
        if (!((mask >> layer_[j]) & 1u)) return;
        // Plan distance to the circle's edge, negative when the origin is inside it.
        const float gap = glm::length(pos_[j] - o) - radius_[j];
        if (gap <= reach) fanOrder_.emplace_back(gap, j);
    };
    ensureGrid();
    // Estimates the cells along one side of the search box. With reach 10, widest radius 0.5 and
    // cells of 1 that is 23, so 529 cells: with no more than 529 slots, a plain scan is used.
    const float cells = (2.0f * (reach + maxRadius_)) / grid_.cell() + 2.0f;
    if (cells * cells < static_cast<float>(pos_.size())) {
        forNear(o - glm::vec2(reach), o + glm::vec2(reach), gather);
    } else {
        for (uint32_t j = 0; j < pos_.size(); ++j)
            if (alive_[j]) gather(j);
    }
    // Nearest first, so a ray stops once the next agent's circle lies beyond its best hit.
    std::sort(fanOrder_.begin(), fanOrder_.end());
    // What enter() works out first, the same for every ray: an agent it turns away on these
    // alone is never asked about.
    fan_.clear();
    for (const auto& [gap, j] : fanOrder_) {
        const glm::vec2 m = o - pos_[j];
        const float c = glm::dot(m, m) - radius_[j] * radius_[j];
        if (c <= 0.0f) continue;  // starts inside
        fan_.gap.push_back(gap);
        fan_.slot.push_back(j);
        fan_.mx.push_back(m.x);
        fan_.my.push_back(m.y);
        fan_.c.push_back(c);
    }
    const size_t n = fan_.slot.size();
    fan_.pass.resize(n);
    const float *gap = fan_.gap.data(), *mx = fan_.mx.data(), *my = fan_.my.data(), *c = fan_.c.data();
    const uint32_t* slot = fan_.slot.data();
    uint32_t* pass = fan_.pass.data();
    for (size_t i = 0; i < directions.size(); ++i) {
        const Ray ray(origin, directions[i], maxDistance, 0.0f);
        if (!ray.valid) continue;
        // Turns best.entry.t, a distance in space, into plan distance, in which the gaps are
        // measured.
        const float planLength = std::sqrt(ray.a);
        const float dx = ray.d.x, dy = ray.d.y, a = ray.a;
        Nearest best;
        constexpr size_t kBlock = 32;
        for (size_t k0 = 0; k0 < n; k0 += kBlock) {
            // A hit is never nearer than the gap in plan; the slack covers rounding.
            if (best.found && gap[k0] > (best.entry.t * 1.0001f + 1e-3f) * planLength) break;
            const size_t k1 = std::min(n, k0 + kBlock);
            // The same two tests as in enter(), done for a block without branches; enter() then
            // runs in full just for those that pass.
            for (size_t k = k0; k < k1; ++k) {
                const float b = mx[k] * dx + my[k] * dy;
                const float disc = b * b - a * c[k];
                pass[k] = !(b >= 0.0f) & !(disc < 0.0f);
            }
            for (size_t k = k0; k < k1; ++k)
                if (pass[k]) best.offer(slot[k], enter(slot[k], ray));
        }
        if (best.found) out[i] = hitAt(best.slot, ray, best.entry);
    }
}

// A sphere against a cylinder is treated as a ray against the cylinder grown by the sphere's
// radius, at the side and at both ends.
std::optional<CrowdHit> CrowdWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                               float maxDistance, uint32_t mask) const {
    return castCircle(origin, direction, maxDistance, std::max(radius, 0.0f), mask);
}

// Counts agents whose circle reaches into the given one; touching alone is not enough. Height
// plays no part.
std::vector<CrowdId> CrowdWorld::overlapCircle(const glm::vec3& center, float radius, uint32_t mask) const {
    std::vector<uint32_t> slots;
    const glm::vec2 c = plan(center);
    forNear(c - glm::vec2(radius), c + glm::vec2(radius), [&](uint32_t j) {
        if (!((mask >> layer_[j]) & 1u)) return;
        const glm::vec2 d = pos_[j] - c;
        const float r = radius + radius_[j];
        if (glm::dot(d, d) < r * r) slots.push_back(j);
    });
    std::sort(slots.begin(), slots.end());
    std::vector<CrowdId> out;
    out.reserve(slots.size());
    for (uint32_t s : slots) out.push_back(idOf(s));
    return out;
}

// Measures to agents' centres, not their edges, with maxDistance itself included. A skipTeam of 0
// skips nobody.
std::vector<CrowdId> CrowdWorld::nearest(const glm::vec3& center, int count, float maxDistance, uint32_t mask,
                                         uint32_t skipTeam) const {
    std::vector<std::pair<float, uint32_t>> found;
    const glm::vec2 c = plan(center);
    forNear(c - glm::vec2(maxDistance), c + glm::vec2(maxDistance), [&](uint32_t j) {
        if (!((mask >> layer_[j]) & 1u) || (skipTeam != 0 && team_[j] == skipTeam)) return;
        const glm::vec2 d = pos_[j] - c;
        const float q = glm::dot(d, d);
        if (q <= maxDistance * maxDistance) found.emplace_back(q, j);
    });
    const size_t k = std::min(found.size(), static_cast<size_t>(std::max(count, 0)));
    // Pairs compare by squared distance and then slot, so ties fall the same way each time; only
    // the first k are put in order.
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(k), found.end());
    std::vector<CrowdId> out;
    for (size_t i = 0; i < k; ++i) out.push_back(idOf(found[i].second));
    return out;
}

// Compares all pairs without the grid, so its cost grows with the square of the slots. Pairs with
// both pinned are left out, since separation can't part them; 0 means nothing else overlaps.
float CrowdWorld::worstOverlap() const {
    float worst = 0.0f;
    for (size_t i = 0; i < pos_.size(); ++i) {
        if (!alive_[i]) continue;
        for (size_t j = i + 1; j < pos_.size(); ++j) {
            if (!alive_[j] || ((flags_[i] & flags_[j]) & kPinned)) continue;
            const float depth = radius_[i] + radius_[j] - glm::length(pos_[j] - pos_[i]);
            worst = std::max(worst, depth);
        }
    }
    return worst;
}

} // namespace engine
