#include "game/control/ClaimPlan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/runtime/Random.h"
#include "game/core/Vector3Extensions.h"

namespace game {

namespace {

using Vector3Extensions::unit;

// Candidates of this many square units or fewer are never planned.
constexpr float kLeastCandidateArea = 5.0f;
// Room for Clipper's rounding of new corners to its grid, in world units (and square units).
constexpr float kRounding = 1e-3f;

// What each step costs of a budget, in units of one Clipper operation on one circle (about
// 20 microseconds on a desktop core). Cutting a part and growing the land work against the
// whole own land, so they cost by its corners.
constexpr int kPartCost = 1;
constexpr int kBoundsPerUnit = 16;
constexpr int kShareCost = 1;
int cutCost(const Polygon& own) { return static_cast<int>(own.size() / 60) + 1; }
int pathCost(const Polygon& own) { return static_cast<int>(own.size() / 12) + 1; }

float sq(const glm::vec3& v) { return glm::dot(v, v); }

// A candidate's score: its area x (10 x the towers inside + 1); none when it is too small.
std::optional<float> score(const Polygon& candidate, const std::vector<glm::vec3>& towers) {
    const float area = PolygonHelper::Area(candidate);
    if (!(area > kLeastCandidateArea)) return std::nullopt;
    int inside = 0;
    for (const glm::vec3& t : towers)
        if (PolygonHelper::IsInsideOf(t, candidate)) ++inside;
    return area * (10.0f * static_cast<float>(inside) + 1.0f);
}

// The largest piece of a part outside the own land.
std::optional<Polygon> cutOut(const Polygon& part, const Polygon& own) {
    return PolygonHelper::Largest(PolygonHelper::DifferenceP(part, own));
}

// A part as Clipper gives it: a whole circle is intersected with the island now.
std::optional<Polygon> finished(const ClaimPlan::Piece& part, const Polygon& island) {
    if (!part.whole) return part.outline;
    return PolygonHelper::Largest(PolygonHelper::IntersectP(part.outline, island));
}

// Nearly all of a part's area that the own land covers (square units), never more: Clipper's
// intersection with the own land cut to the part's box, less room for the rounding of both.
float ownShare(const Polygon& part, const Polygon& own) {
    if (part.empty()) return 0.0f;
    const PolygonHelper::Box b = PolygonHelper::Bounds(part);
    const Polygon near = PolygonHelper::ClipToBox(own, {b.minX - 2, b.minY - 2}, {b.maxX + 2, b.maxY + 2});
    if (near.empty()) return 0.0f;
    double area = 0.0;  // holes count against
    for (const Polygon& p : PolygonHelper::IntersectP(part, near)) area += ClipperLib::Area(p);
    area /= PolygonHelper::scale * PolygonHelper::scale;
    return static_cast<float>(std::max(0.0, area * (1.0 - 1e-4) - kRounding));
}

// A polygon's bounding box grown by `margin` world units, to rule points out cheaply.
struct Box {
    glm::vec2 lo, hi;
    bool holds(const glm::vec3& p) const { return lo.x <= p.x && p.x <= hi.x && lo.y <= p.z && p.z <= hi.y; }
};
Box boxOf(const Polygon& poly, float margin) {
    Box b{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    if (!poly.empty()) {
        // In world units as FromPolygon gives them; the conversion keeps the order.
        const auto world = [](ClipperLib::cInt v) { return static_cast<float>(static_cast<double>(v) / PolygonHelper::scale); };
        const PolygonHelper::Box i = PolygonHelper::Bounds(poly);
        b = {{world(i.minX), world(i.minY)}, {world(i.maxX), world(i.maxY)}};
    }
    b.lo -= glm::vec2(margin);
    b.hi += glm::vec2(margin);
    return b;
}

// A ragged circle round `center`, pulled towards the king's side of it by at most one unit.
Polygon raggedCircle(const glm::vec3& center, float radius, const glm::vec3& at, engine::Random& random) {
    const glm::vec3 dc = unit(center - at);
    const int n = random.range(20, 30);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
    std::vector<glm::vec3> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = step * static_cast<float>(i);
        const glm::vec3 u{std::cos(a), 0.0f, std::sin(a)};
        const glm::vec2 disc = random.insideUnitCircle();
        const glm::vec3 q = u * radius + glm::vec3(disc.x, 0.0f, disc.y) * 0.25f;
        // From the offset itself, not from center + q.
        const glm::vec3 w = unit(q - at);
        points.push_back(center + q + w * glm::dot(dc, w));
    }
    return PolygonHelper::ToPolygon(points);
}

// A circle's part on the island, or none when it is too small to be a candidate even whole.
std::optional<ClaimPlan::Piece> islandPart(const Polygon& circle, const Polygon& island) {
    // Cutting the own land out only makes a piece smaller: one that is no bigger than the
    // planner's least already (with room for rounding) is dropped without the difference.
    constexpr float least = kLeastCandidateArea - kRounding;
    if (PolygonHelper::LiesWithin(circle, island)) {
        // Clipper's area of the same region may differ in its last bits: near the least, it
        // decides.
        const float area = PolygonHelper::Area(circle);
        if (std::abs(area - least) > kRounding)
            return area < least ? std::nullopt : std::optional(ClaimPlan::Piece{circle, true});
    }
    const std::optional<Polygon> I = PolygonHelper::Largest(PolygonHelper::IntersectP(circle, island));
    if (!I) throw ClaimPlan::Failed("the circle misses the island");
    if (PolygonHelper::Area(*I) < least) return std::nullopt;
    return ClaimPlan::Piece{*I, false};
}

} // namespace

ClaimPlan::ClaimPlan(Polygon own, const Polygon& island, std::vector<glm::vec3> towers, const glm::vec3& at,
                     float courage, const glm::vec3& react, engine::Random& random)
    : own_(std::move(own)), island_(island), towers_(std::move(towers)) {
    for (const glm::vec3& c : PolygonHelper::FromPolygon(own_)) {
        // Far corners are tried only now and then, so plans stay near the king.
        if (sq(c - at) > 100.0f && random.value() < 0.75f) continue;
        const float radius = courage * 0.5f + 2.0f * random.value() - sq(react) / 1000.0f;
        circles_.push_back(raggedCircle(c, radius, at, random));
    }
    if (circles_.empty()) {
        stage_ = Stage::Done;
        return;
    }
    reversed_ = random.value() < 0.5f;
    parts_.reserve(circles_.size());
}

bool ClaimPlan::Advance(int budget) {
    Slice slice{budget};
    while (stage_ != Stage::Done) {
        switch (stage_) {
        case Stage::Parts:
            if (!inner_) {
                inner_ = PolygonHelper::Offset(island_, -0.25);
                if (!*inner_) throw Failed("the island has no inner part");
            }
            while (parts_.size() < circles_.size()) {
                if (!slice.take(kPartCost)) return false;
                parts_.push_back(islandPart(circles_[parts_.size()], **inner_));
            }
            circles_.clear();
            stage_ = Stage::Bounds;
            break;
        case Stage::Bounds:
            if (!slice.take(static_cast<int>(parts_.size()) / kBoundsPerUnit + 1)) return false;
            choice_.emplace(parts_, towers_);
            stage_ = Stage::Choose;
            break;
        case Stage::Choose:
            if (!choice_->Advance(parts_, **inner_, own_, towers_, slice)) return false;
            stage_ = choice_->best ? Stage::Path : Stage::Done;
            break;
        case Stage::Path: {
            if (!slice.take(pathCost(own_))) return false;
            const std::optional<Polygon> grown = PolygonHelper::Offset(own_, 1.0);
            if (!grown) throw Failed("the own land does not grow");
            std::vector<glm::vec3> plan;
            for (const glm::vec3& p : PolygonHelper::FromPolygon(*choice_->best))
                if (!PolygonHelper::IsInsideOf(p, *grown)) plan.push_back(p);
            if (reversed_) std::reverse(plan.begin(), plan.end());
            path_ = std::move(plan);
            stage_ = Stage::Done;
            break;
        }
        case Stage::Done:
            break;
        }
    }
    return true;
}

std::optional<Polygon> ClaimPlan::ChooseCandidate(const std::vector<std::optional<Polygon>>& candidates,
                                                  const std::vector<glm::vec3>& towers) {
    struct Scored {
        const Polygon* poly;
        float score;
    };
    std::vector<Scored> kept;
    for (const auto& c : candidates) {
        if (!c) continue;
        if (const std::optional<float> s = score(*c, towers)) kept.push_back({&*c, *s});
    }
    if (kept.empty()) return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    return *kept.back().poly;
}

std::optional<Polygon> ClaimPlan::ChooseCut(const std::vector<std::optional<Piece>>& parts, const Polygon& island,
                                            const Polygon& own, const std::vector<glm::vec3>& towers, int* cuts) {
    Choice choice(parts, towers);
    Slice whole{INT_MAX};
    choice.Advance(parts, island, own, towers, whole);
    if (cuts) *cuts = choice.cuts;
    return std::move(choice.best);
}

ClaimPlan::Choice::Choice(const std::vector<std::optional<Piece>>& parts, const std::vector<glm::vec3>& towers) {
    // The cut's corners are rounded to Clipper's grid, so it may reach a hair beyond its part:
    // the bound leaves room for that.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        const Polygon& part = parts[i]->outline;
        const Box box = boxOf(part, kRounding);
        int near = 0;
        for (const glm::vec3& t : towers)
            if (box.holds(t) && (PolygonHelper::IsInsideOf(t, part) ||
                                 sq(PolygonHelper::ClosestPoint(t, part) - Vector3Extensions::XZ(t)) < kRounding * kRounding))
                ++near;
        const float area = PolygonHelper::Area(part);
        const float factor = 10.0f * static_cast<float>(near) + 1.0f;
        bounds.push_back({i, (area * (1.0f + 1e-4f) + kRounding) * factor, area, factor});
    }
    std::stable_sort(bounds.begin(), bounds.end(), [](const Bound& a, const Bound& b) { return a.most > b.most; });
}

bool ClaimPlan::Choice::Advance(const std::vector<std::optional<Piece>>& parts, const Polygon& island,
                                const Polygon& own, const std::vector<glm::vec3>& towers, Slice& slice) {
    // ChooseCandidate's order: the highest score, and of equal ones the later part.
    for (; next < bounds.size(); ++next) {
        const Bound& b = bounds[next];
        if (best && b.most < bestScore) break;
        // A part centred on the own land's edge loses what that land covers of it: a tighter
        // bound, at a fraction of the cut's price.
        if (best && !shared) {
            if (!slice.take(kShareCost)) return false;
            if (((b.area - ownShare(parts[b.index]->outline, own)) * (1.0f + 1e-4f) + kRounding) * b.factor < bestScore)
                continue;
            shared = true;  // a slice that ends here cuts the part first in the next
        }
        if (!slice.take(cutCost(own))) return false;
        shared = false;
        const std::optional<Polygon> piece = finished(*parts[b.index], island);
        std::optional<Polygon> cut = piece ? cutOut(*piece, own) : std::nullopt;
        ++cuts;
        if (!cut) continue;
        const std::optional<float> s = score(*cut, towers);
        if (!s) continue;
        if (!best || *s > bestScore || (*s == bestScore && b.index > bestIndex)) {
            best = std::move(cut);
            bestScore = *s;
            bestIndex = b.index;
        }
    }
    next = bounds.size();
    return true;
}

} // namespace game
