// The crowd against a plain reference: every query and the separation redone over all pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/crowd/CrowdWorld.h"

namespace {

using engine::CrowdAgentDesc;
using engine::CrowdId;
using engine::CrowdWorld;

struct Agent {
    glm::vec2 p;
    float y, r, h;
    int layer;
    uint32_t team;
};

struct Case {
    unsigned seed;
    int count;
    float spread;  // side of the square they are scattered over
    float rMin, rMax;
};

// Small crowds, sparse to packed, with mixed sizes.
const Case kCases[] = {
    {1, 12, 6.0f, 0.2f, 0.2f},
    {2, 40, 4.0f, 0.1f, 0.4f},
    {3, 80, 5.0f, 0.15f, 0.25f},
    {4, 60, 10.0f, 0.05f, 0.9f},
};

std::vector<Agent> scatter(const Case& c) {
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<Agent> out;
    for (int i = 0; i < c.count; ++i)
        out.push_back({{(u(rng) - 0.5f) * c.spread, (u(rng) - 0.5f) * c.spread},
                       u(rng) * 0.2f,
                       c.rMin + (c.rMax - c.rMin) * u(rng),
                       0.5f + u(rng),
                       static_cast<int>(u(rng) * 3.0f),
                       static_cast<uint32_t>(1 + u(rng) * 3.0f)});
    return out;
}

std::vector<CrowdId> fill(CrowdWorld& w, const std::vector<Agent>& agents) {
    std::vector<CrowdId> ids;
    for (const Agent& a : agents) {
        CrowdAgentDesc d;
        d.position = {a.p.x, a.y, a.p.y};
        d.radius = a.r;
        d.height = a.h;
        d.layer = a.layer;
        d.team = a.team;
        ids.push_back(w.add(d));
    }
    return ids;
}

// Nearest crossing of a ray with any agent's cylinder it does not start inside, by brute force.
std::optional<std::pair<float, size_t>> refRay(const std::vector<Agent>& agents, glm::vec3 o, glm::vec3 dir,
                                               float maxDistance, uint32_t mask) {
    dir = glm::normalize(dir);
    std::optional<std::pair<float, size_t>> best;
    for (size_t j = 0; j < agents.size(); ++j) {
        const Agent& a = agents[j];
        if (!((mask >> a.layer) & 1u)) continue;
        const glm::vec2 m = glm::vec2(o.x, o.z) - a.p;
        if (glm::dot(m, m) <= a.r * a.r) continue;
        // March finely, then keep the first step inside: a reference, not a solver.
        for (int k = 0; k <= 4000; ++k) {
            const float t = maxDistance * static_cast<float>(k) / 4000.0f;
            const glm::vec3 q = o + dir * t;
            const glm::vec2 d = glm::vec2(q.x, q.z) - a.p;
            if (glm::dot(d, d) < a.r * a.r && q.y >= a.y && q.y <= a.y + a.h) {
                if (!best || t < best->first) best = {{t, j}};
                break;
            }
        }
    }
    return best;
}

TEST(CrowdWorld, QueriesMatchAllPairsReference) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seed);
        const auto agents = scatter(c);
        CrowdWorld w(0.5f);
        const auto ids = fill(w, agents);
        std::mt19937 rng(c.seed * 7 + 1);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        for (int q = 0; q < 30; ++q) {
            const glm::vec3 at{u(rng) * c.spread, 0.1f, u(rng) * c.spread};
            const float r = 0.2f + (u(rng) + 0.5f) * 2.0f;
            const uint32_t mask = q % 3 == 0 ? 0xffffffffu : 0b101u;

            std::vector<CrowdId> expect;
            for (size_t j = 0; j < agents.size(); ++j)
                if (((mask >> agents[j].layer) & 1u) && glm::length(agents[j].p - glm::vec2(at.x, at.z)) < r + agents[j].r)
                    expect.push_back(ids[j]);
            EXPECT_EQ(w.overlapCircle(at, r, mask), expect);

            std::vector<std::pair<float, size_t>> byDistance;
            for (size_t j = 0; j < agents.size(); ++j)
                if (((mask >> agents[j].layer) & 1u) && agents[j].team != 2) {
                    const float d = glm::length(agents[j].p - glm::vec2(at.x, at.z));
                    if (d <= r) byDistance.emplace_back(d, j);
                }
            std::sort(byDistance.begin(), byDistance.end());
            const auto near = w.nearest(at, 5, r, mask, 2);
            ASSERT_EQ(near.size(), std::min<size_t>(5, byDistance.size()));
            for (size_t k = 0; k < near.size(); ++k) EXPECT_EQ(near[k], ids[byDistance[k].second]);

            const glm::vec3 dir{u(rng), u(rng) * 0.2f, u(rng)};
            const auto hit = w.raycast(at, dir, r * 2.0f, mask);
            const auto ref = refRay(agents, at, dir, r * 2.0f, mask);
            ASSERT_EQ(hit.has_value(), ref.has_value());
            if (hit) {
                EXPECT_NEAR(hit->distance, ref->first, r * 2.0f / 2000.0f);
                EXPECT_EQ(hit->agent, ids[ref->second]);
            }

            std::vector<glm::vec3> ring;
            for (int k = 0; k < 9; ++k) ring.push_back({std::cos(k * 0.7f), 0.0f, std::sin(k * 0.7f)});
            std::vector<std::optional<engine::CrowdHit>> fan;
            w.raycastFan(at, ring, r, mask, fan);
            ASSERT_EQ(fan.size(), ring.size());
            for (size_t k = 0; k < ring.size(); ++k) {
                const auto one = w.raycast(at, ring[k], r, mask);
                ASSERT_EQ(fan[k].has_value(), one.has_value());
                if (one) {
                    EXPECT_EQ(fan[k]->agent, one->agent);
                }
            }
        }
    }
}

// Bit for bit, as callers compare distances and traces follow them.
bool sameHit(const std::optional<engine::CrowdHit>& a, const std::optional<engine::CrowdHit>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    const float x[7] = {a->distance, a->point.x, a->point.y, a->point.z, a->normal.x, a->normal.y, a->normal.z};
    const float y[7] = {b->distance, b->point.x, b->point.y, b->point.z, b->normal.x, b->normal.y, b->normal.z};
    return a->agent == b->agent && std::memcmp(x, y, sizeof x) == 0;
}

// A fan finds the agents near once and looks among them; each ray must still get exactly what
// it gets alone, ties (agents on one spot) included, in sparse and packed crowds, with agents
// gone, along tilted, vertical and null directions, and reaching far past the crowd.
TEST(CrowdWorld, FanGivesEachRayItsOwnRaycastBitForBit) {
    const Case crowds[] = {kCases[0], kCases[1], kCases[2], kCases[3], {5, 400, 12.0f, 0.15f, 0.3f}};
    int hits = 0;
    for (const Case& c : crowds) {
        SCOPED_TRACE(c.seed);
        auto agents = scatter(c);
        for (size_t j = 0; j + 7 < agents.size(); j += 7) agents[j + 3] = agents[j];  // twins: a tie
        CrowdWorld w(0.5f);
        const auto ids = fill(w, agents);
        for (size_t j = 0; j < ids.size(); j += 11) w.remove(ids[j]);
        std::mt19937 rng(c.seed * 13 + 5);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        const float reaches[] = {0.5f, 1.5f, 4.0f, 5.0f, 40.0f};
        for (int q = 0; q < 40; ++q) {
            glm::vec3 at{u(rng) * c.spread, 0.1f + u(rng) * 0.2f, u(rng) * c.spread};
            if (q % 5 == 0) at = {agents[size_t(q) % agents.size()].p.x, 0.3f, agents[size_t(q) % agents.size()].p.y};
            std::vector<glm::vec3> ring;
            const float tilt = q % 4 == 0 ? 0.0f : u(rng) * 0.6f;
            for (int k = 0; k < 30; ++k) ring.push_back({std::cos(k * 0.2094f), tilt, std::sin(k * 0.2094f)});
            ring.push_back({0, 1, 0});
            ring.push_back({0, 0, 0});
            ring.push_back({3, 0.2f, -1});
            const float reach = reaches[size_t(q) % std::size(reaches)];
            const uint32_t mask = q % 3 == 0 ? 0xffffffffu : 0b011u;
            std::vector<std::optional<engine::CrowdHit>> fan;
            w.raycastFan(at, ring, reach, mask, fan);
            ASSERT_EQ(fan.size(), ring.size());
            for (size_t k = 0; k < ring.size(); ++k) {
                const auto one = w.raycast(at, ring[k], reach, mask);
                EXPECT_TRUE(sameHit(fan[k], one)) << "query " << q << " ray " << k;
                hits += one.has_value();
            }
        }
    }
    EXPECT_GT(hits, 1500);  // the crowds give the fan something to find
}

// The separation rule on all pairs: pairs within touching (plus the solver's slack) gathered
// once, then each overlap corrected in turn, in slot order.
void referenceSeparate(std::vector<Agent>& a, const std::vector<bool>& pinned, int iterations) {
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = i + 1; j < a.size(); ++j)
            if (glm::length(a[j].p - a[i].p) < a[i].r + a[j].r + 0.05f) pairs.emplace_back(i, j);
    for (int it = 0; it < iterations; ++it)
        for (auto [i, j] : pairs) {
            const float wi = pinned[i] ? 0.0f : 1.0f, wj = pinned[j] ? 0.0f : 1.0f;
            if (wi + wj == 0.0f) continue;
            const glm::vec2 d = a[j].p - a[i].p;
            const float len = glm::length(d), r = a[i].r + a[j].r;
            if (len >= r) continue;
            const glm::vec2 n = len > 1e-6f ? d / len : glm::vec2(1, 0);
            a[i].p -= n * ((r - len) / (wi + wj)) * wi;
            a[j].p += n * ((r - len) / (wi + wj)) * wj;
        }
}

TEST(CrowdWorld, SeparationMatchesReferenceAndPartsEveryPair) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seed);
        auto agents = scatter(c);
        std::vector<bool> pinned(agents.size());
        for (size_t i = 0; i < agents.size(); ++i) pinned[i] = i % 7 == 3;
        CrowdWorld w(0.5f);
        w.setIterations(3);
        const auto ids = fill(w, agents);
        for (size_t i = 0; i < ids.size(); ++i)
            if (pinned[i]) w.setFlags(ids[i], CrowdWorld::kPinned);
        const float before = w.worstOverlap();
        w.step(0.02f);  // no velocities: separation alone
        referenceSeparate(agents, pinned, 3);
        for (size_t i = 0; i < ids.size(); ++i) {
            const glm::vec3 p = w.position(ids[i]);
            EXPECT_NEAR(p.x, agents[i].p.x, 1e-5f) << i;
            EXPECT_NEAR(p.z, agents[i].p.y, 1e-5f) << i;
            if (pinned[i]) {
                EXPECT_EQ(w.velocity(ids[i]), glm::vec2(0.0f));
            }
        }
        if (before > 0.0f) {
            EXPECT_LT(w.worstOverlap(), before);
        }
        // Given a few steps, no two agents overlap by more than a hair.
        w.setIterations(4);
        for (int s = 0; s < 30; ++s) w.step(0.02f);
        EXPECT_LT(w.worstOverlap(), 0.01f);
    }
}

TEST(CrowdWorld, ReachEventsFollowOverlapsOfOtherTeams) {
    CrowdWorld w;
    CrowdAgentDesc d;
    d.radius = 0.2f;
    d.team = 1;
    d.reachOffset = 0.3f;
    d.reachRadius = 0.2f;
    const CrowdId a = w.add(d);
    w.setFacing(a, {1.0f, 0.0f});
    d.reachRadius = 0.0f;
    d.position = {3.0f, 0.0f, 0.0f};
    const CrowdId foe = w.add({d.position, 0.2f, 1.0f, 0, 2, 0.0f, 0.0f, 0});
    const CrowdId friendly = w.add({{3.0f, 0.0f, 3.0f}, 0.2f, 1.0f, 0, 1, 0.0f, 0.0f, 0});
    w.setObstacles({{{-3.0f, 0.0f, 0.0f}, 0.3f, 1.0f, 0, 2, 0.5f, 77}});

    struct Step {
        glm::vec3 foeAt, friendAt, obstacleAt;
        std::set<std::tuple<bool, bool, uint32_t>> events;  // (enter, obstacle, other slot or user)
    };
    const Step steps[] = {
        {{3, 0, 0}, {3, 0, 3}, {-3, 0, 0}, {}},
        {{0.65f, 0, 0}, {3, 0, 3}, {-3, 0, 0}, {{true, false, foe.index}}},  // 0.35 from the reach's centre
        {{0.6f, 0, 0}, {0.6f, 0, 0.01f}, {-3, 0, 0}, {}},                    // still in; allies never count
        {{0.71f, 0, 0}, {3, 0, 3}, {-3, 0, 0}, {}},  // 0.01 past touching: an overlap holds a little longer
        {{3, 0, 0}, {3, 0, 3}, {0.7f, 0, 0}, {{false, false, foe.index}, {true, true, 77}}},
        {{3, 0, 0}, {3, 0, 3}, {-3, 0, 0}, {{false, true, 77}}},
    };
    for (const Step& s : steps) {
        w.setPosition(a, {0, 0, 0});
        w.setPosition(foe, s.foeAt);
        w.setPosition(friendly, s.friendAt);
        w.setFlags(a, CrowdWorld::kPinned);
        w.setFlags(foe, CrowdWorld::kPinned);
        w.setFlags(friendly, CrowdWorld::kPinned);
        w.setObstacles({{s.obstacleAt, 0.3f, 1.0f, 0, 2, 0.5f, 77}});
        w.step(0.02f);
        std::set<std::tuple<bool, bool, uint32_t>> got;
        for (const auto& e : w.events()) {
            EXPECT_EQ(e.agent, a);
            got.insert({e.enter, e.obstacle, e.obstacle ? static_cast<uint32_t>(e.otherUser) : e.other.index});
        }
        EXPECT_EQ(got, s.events);
    }
    // But a new one needs a real overlap.
    w.setPosition(foe, {0.71f, 0, 0});
    w.step(0.02f);
    EXPECT_TRUE(w.events().empty());
    w.setPosition(foe, {3, 0, 0});
    w.step(0.02f);
    // A removed agent leaves no exit behind.
    w.setPosition(foe, {0.6f, 0, 0});
    w.step(0.02f);
    ASSERT_EQ(w.events().size(), 1u);
    w.remove(foe);
    w.step(0.02f);
    EXPECT_TRUE(w.events().empty());
}

// An agent walking into an obstacle is put out of it either way. One of another team holds it
// back by its share of the overlap and keeps that share of its speed into it, as a body giving
// way; one of the obstacle's own team holds nothing back and stops as at a wall.
TEST(CrowdWorld, ObstaclesPushAgentsOutAndHearAboutIt) {
    struct ObstacleCase {
        uint32_t obstacleTeam;
        float push;   // reported, along x
        float speed;  // the agent's velocity along x after the step
    };
    for (const ObstacleCase c : {ObstacleCase{2, -0.1f, -0.5f}, ObstacleCase{0, -0.1f, -0.5f},
                                 ObstacleCase{1, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.obstacleTeam);
        CrowdWorld w;
        w.setFriction(0.0f, 0.0f);
        const CrowdId a = w.add({{0.3f, 0, 0}, 0.2f, 1.0f, 0, 1, 0, 0, 0});
        w.setVelocity(a, {-1.0f, 0.0f});
        w.setObstacles({{{0, 0, 0}, 0.3f, 1.0f, 0, c.obstacleTeam, 0.5f, 1}});
        w.step(0.0f);
        EXPECT_NEAR(w.position(a).x, 0.5f, 1e-5f);
        ASSERT_EQ(w.obstaclePush().size(), 1u);
        EXPECT_NEAR(w.obstaclePush()[0].x, c.push, 1e-5f);  // half the 0.2 overlap, toward the obstacle's far side
        EXPECT_NEAR(w.velocity(a).x, c.speed, 1e-5f);
    }
}

// Only x <= 0 is walkable: a move past it stops on the edge.
struct HalfPlane : engine::CrowdSurface {
    glm::vec3 move(const glm::vec3& from, const glm::vec3& to, uint32_t&) const override {
        return {std::min(to.x, 0.0f), 1.0f, to.z};
    }
};

TEST(CrowdWorld, SurfaceBoundsTheMoveAndSetsHeightAndVelocity) {
    CrowdWorld w;
    const CrowdId a = w.add({{-0.1f, 0, 0}, 0.2f, 1.0f, 0, 1, 0, 0, 0});
    w.setVelocity(a, {10.0f, 1.0f});
    HalfPlane land;
    w.step(0.1f, &land);
    EXPECT_EQ(w.position(a), glm::vec3(0.0f, 1.0f, 0.1f));
    // The part into the edge is gone, and the edge held as much of the rest.
    EXPECT_EQ(w.velocity(a), glm::vec2(0.0f, 0.0f));
}

TEST(CrowdWorld, FrictionSlowsSlidingAlongAnEdgeAndWalking) {
    struct FrictionCase {
        float contact, ground;
        glm::vec2 start, velocity;
    };
    // Into the edge at 2 with 1 along it, for 0.1 s; away from the edge only the ground acts.
    const FrictionCase cases[] = {
        {1.0f, 0.0f, {-0.1f, 0}, {0.0f, 0.0f}},     // the edge holds as much as was heading in
        {0.25f, 0.0f, {-0.1f, 0}, {0.0f, 0.5f}},    // a quarter of it
        {0.0f, 0.0f, {-0.1f, 0}, {0.0f, 1.0f}},     // slides freely
        {0.0f, 5.0f, {-2.0f, 0}, {1.5528f, 0.7764f}},  // 0.5 off a speed of 2.24, in its direction
        {0.0f, 50.0f, {-2.0f, 0}, {0.0f, 0.0f}},    // never turned back
    };
    for (const FrictionCase& c : cases) {
        CrowdWorld w;
        w.setFriction(c.contact, c.ground);
        const CrowdId a = w.add({{c.start.x, 0, c.start.y}, 0.2f, 1.0f, 0, 1, 0, 0, 0});
        w.setVelocity(a, {2.0f, 1.0f});
        HalfPlane land;
        w.step(0.1f, &land);
        EXPECT_NEAR(w.velocity(a).x, c.velocity.x, 2e-3f) << c.contact << " " << c.ground;
        EXPECT_NEAR(w.velocity(a).y, c.velocity.y, 2e-3f) << c.contact << " " << c.ground;
    }
}

} // namespace
