// The comparison that chose the crowd's solver: one step of N agents (radius 0.18, speed 2.2)
// in four bands walking through each other on a 30 x 22 plane, with what the army asks of it
// each step: movement, separation, each agent's reach overlaps, and one agent in fifty casting
// its ring of 15 rays. Run as DetourCrowd (movement, separation and neighbours on a navigation
// mesh), Box2D (circle bodies, sensor fixtures, ray casts; only when the library is present)
// and the engine's own grid solver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include "engine/crowd/CrowdWorld.h"
#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMeshBuilder.h"

#if CROWNLAND_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

// Radius, speed, step and ray settings are shared by all the runs, so their timings and overlap
// counters compare only while each run reads these same values.
constexpr float kRadius = 0.18f;
constexpr float kSpeed = 2.2f;
constexpr float kDt = 0.02f;
constexpr int kRays = 15;
constexpr float kRayLength = 5.0f;

// Points on the ground plane: the y of these vectors is the world's z.
struct Start {
    glm::vec2 p, goal;
};

// Four bands, each heading for the opposite side; they meet in the middle.
std::vector<Start> bands(int n) {
    std::vector<Start> out;
    // Whole division: a count that is not a multiple of four is rounded down, so the runs size
    // themselves by the returned list and not by n. For 1,000 agents each band has 250 and side is
    // 16: fifteen full rows and one of 10.
    const int each = n / 4;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(each))));
    for (int b = 0; b < 4; ++b) {
        // The eighth of a turn added puts the bands in the corners: the first is centred near
        // (5.7, 4.2) and heads for (-5.7, -4.2).
        const float a = 6.2831853f * static_cast<float>(b) / 4.0f + 0.785f;
        const glm::vec2 c{std::cos(a) * 8.0f, std::sin(a) * 6.0f};
        for (int i = 0; i < each; ++i) {
            // The 0.4 spacing exceeds the 0.36 diameter, so no two agents of one band start
            // overlapped. Taking off side * 0.2, half the block's width, centres the block on c.
            const glm::vec2 p = c + glm::vec2(static_cast<float>(i % side), static_cast<float>(i / side)) * 0.4f -
                                glm::vec2(static_cast<float>(side) * 0.2f);
            out.push_back({p, -c});
        }
    }
    return out;
}

// The soldiers' steering: a tenth of the way from the velocity they have to the one they want.
glm::vec2 toward(glm::vec2 from, glm::vec2 to, glm::vec2 now) {
    const glm::vec2 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Within 0.1 of the goal the wanted velocity is zero, which brakes the agent and also keeps
    // the division away from a zero length.
    const glm::vec2 want = len > 0.1f ? d / len * kSpeed : glm::vec2(0.0f);
    // The tenth is per call and not scaled by time, so changing kDt changes how fast agents
    // respond. From rest towards a far goal the speed goes 0.22, then 0.418, closing in on 2.2.
    return now + (want - now) * 0.1f;
}

// Deepest overlap of two agents, all pairs: the check that separation holds.
float worstOverlap(const std::vector<glm::vec2>& p) {
    float worst = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j) {
            const glm::vec2 d = p[j] - p[i];
            worst = std::max(worst, 2.0f * kRadius - std::sqrt(d.x * d.x + d.y * d.y));
        }
    return worst;
}

// Unit directions 24 degrees apart, so a ray's length is a plain distance.
std::vector<glm::vec3> ring() {
    std::vector<glm::vec3> r;
    for (int i = 0; i < kRays; ++i) {
        const float t = 6.2831855f / kRays * static_cast<float>(i);
        r.push_back({std::cos(t), 0.0f, std::sin(t)});
    }
    return r;
}

void BM_CrowdOwnGrid(benchmark::State& state) {
    const auto starts = bands(static_cast<int>(state.range(0)));
    engine::CrowdWorld w;
    std::vector<engine::CrowdId> ids;
    for (size_t i = 0; i < starts.size(); ++i) {
        engine::CrowdAgentDesc d;
        d.position = {starts[i].p.x, 0.0f, starts[i].p.y};
        d.radius = kRadius;
        d.height = 0.7f;
        // Agents come band by band, so the index gives the team: with 1,000 agents, 0 to 249 are
        // team 1 and 750 to 999 are team 4.
        d.team = static_cast<uint32_t>(1 + i * 4 / starts.size());
        d.reachOffset = 0.22f;
        d.reachRadius = 0.2f;
        ids.push_back(w.add(d));
    }
    const auto rays = ring();
    std::vector<std::optional<engine::CrowdHit>> hits;
    long frame = 0, events = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const glm::vec3 p = w.position(ids[i]);
            const glm::vec2 v = toward({p.x, p.z}, starts[i].goal, w.velocity(ids[i]));
            w.setVelocity(ids[i], v);
            // A near-zero velocity has no direction to normalize and would give NaN; such an agent
            // keeps the facing it had.
            if (glm::dot(v, v) > 1e-6f) w.setFacing(ids[i], glm::normalize(v));
        }
        w.step(kDt);
        events += static_cast<long>(w.events().size());
        // Start and stride share the casting out: with 1,000 agents, 20 cast in each step, and an
        // agent's turn returns after 50 steps, one second of simulated time.
        for (size_t i = static_cast<size_t>(frame % 50); i < ids.size(); i += 50)
            w.raycastFan(w.position(ids[i]) + glm::vec3(0, 0.1f, 0), rays, kRayLength, ~0u, hits);
        ++frame;
    }
    state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(frame);
    // This figure is the solver's own measure; the other runs use the all-pairs check above.
    state.counters["overlap"] = w.worstOverlap();
}
BENCHMARK(BM_CrowdOwnGrid)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CrowdDetour(benchmark::State& state) {
    const auto starts = bands(static_cast<int>(state.range(0)));
    engine::NavGeometry g;
    // The 30 x 22 plane as two triangles, both wound so that their normals point up.
    g.add({{-15, 0, -11}, {15, 0, -11}, {15, 0, 11}, {-15, 0, 11}}, {0, 2, 1, 0, 3, 2}, false);
    engine::NavMeshBuilder::Settings s;
    s.agentRadius = kRadius;
    auto built = engine::NavMeshBuilder::build(g, s);
    if (!built.ok()) {
        state.SkipWithError(built.error.c_str());
        return;
    }
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
    // The flag hands the tile's memory to the navigation mesh, which frees it; release() stops the
    // builder's result from freeing it a second time.
    mesh->init(built.data.release(), built.size, DT_TILE_FREE_DATA);
    // Declared after the mesh so that it is destroyed first: the crowd keeps a pointer to the
    // mesh.
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(static_cast<int>(starts.size()), kRadius * 2.0f, mesh.get());
    std::vector<int> ids;
    for (const Start& st : starts) {
        dtCrowdAgentParams p{};
        p.radius = kRadius;
        p.height = 0.7f;
        p.maxAcceleration = 20.0f;
        p.maxSpeed = kSpeed;
        p.collisionQueryRange = kRadius * 8.0f;
        p.pathOptimizationRange = 2.0f;
        p.separationWeight = 2.0f;
        // Avoidance sampling is the costly part of dtCrowd; separation alone is the fair match.
        p.updateFlags = DT_CROWD_SEPARATION;
        const float at[3] = {st.p.x, 0.0f, st.p.y};
        ids.push_back(crowd->addAgent(at, &p));
    }
    long frame = 0;
    unsigned short near[64];
    for (auto _ : state) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const dtCrowdAgent* a = crowd->getAgent(ids[i]);
            const float* p = a->npos;
            const glm::vec2 v = toward({p[0], p[2]}, starts[i].goal, {a->vel[0], a->vel[2]});
            const float vel[3] = {v.x, 0.0f, v.y};
            // Steers by velocity alone, with no path to a target. Requests take effect in the
            // update below, so they must all be made before it.
            crowd->requestMoveVelocity(ids[i], vel);
        }
        crowd->update(kDt, nullptr);
        // Reach overlaps from each agent's neighbour list, rays from the proximity grid.
        long touching = 0;
        for (int id : ids) {
            const dtCrowdAgent* a = crowd->getAgent(id);
            // Detour stores neighbour distances squared, hence the squared limit: 0.38 is the body
            // radius 0.18 plus the reach radius 0.2. The test is centred on the agent, without the
            // forward offset the other runs give the reach.
            for (int k = 0; k < a->nneis; ++k) touching += a->neis[k].dist < 0.38f * 0.38f ? 1 : 0;
        }
        benchmark::DoNotOptimize(touching);
        for (size_t i = static_cast<size_t>(frame % 50); i < ids.size(); i += 50) {
            const float* p = crowd->getAgent(ids[i])->npos;
            // One box query, 10 units on a side, takes the place of a ring: it collects up to 64
            // candidates and intersects no rays with them.
            const int found = crowd->getGrid()->queryItems(p[0] - kRayLength, p[2] - kRayLength, p[0] + kRayLength,
                                                           p[2] + kRayLength, near, 64);
            benchmark::DoNotOptimize(found);
        }
        ++frame;
    }
    std::vector<glm::vec2> at;
    for (int id : ids) at.push_back({crowd->getAgent(id)->npos[0], crowd->getAgent(id)->npos[2]});
    state.counters["overlap"] = worstOverlap(at);
}
BENCHMARK(BM_CrowdDetour)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

#if CROWNLAND_BENCH_BOX2D
struct Touches : b2ContactListener {
    long events = 0;
    // Adds one when a contact with a sensor begins, even if both fixtures are sensors; body
    // against body adds nothing.
    void BeginContact(b2Contact* c) override { events += c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(); }
};

struct Nearest : b2RayCastCallback {
    float best = 1.0f;
    // Box2D reports fixtures in no set order. Returning -1 skips a sensor and leaves the ray
    // whole; returning the fraction clips the ray there, so later reports can only be nearer and
    // the last one stored is the nearest. A best of 1 means nothing was hit.
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (f->IsSensor()) return -1.0f;
        best = fraction;
        return fraction;
    }
};

void BM_CrowdBox2D(benchmark::State& state) {
    const auto starts = bands(static_cast<int>(state.range(0)));
    // No gravity: the world is the ground seen from above.
    b2World world(b2Vec2(0.0f, 0.0f));
    Touches touches;
    world.SetContactListener(&touches);
    std::vector<b2Body*> bodies;
    for (const Start& st : starts) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(st.p.x, st.p.y);
        // Collisions cannot turn the bodies and nothing here sets an angle, so each reach sensor
        // stays on the +x side whichever way its agent walks.
        bd.fixedRotation = true;
        b2Body* b = world.CreateBody(&bd);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b->CreateFixture(&circle, 1.0f);
        b2CircleShape reach;
        reach.m_radius = 0.2f;
        reach.m_p.Set(0.22f, 0.0f);
        b2FixtureDef sensor;
        sensor.shape = &reach;
        sensor.isSensor = true;
        // Box2D copies the shape into the fixture, so these local circles may go out of scope.
        b->CreateFixture(&sensor);
        bodies.push_back(b);
    }
    long frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            const b2Vec2 p = bodies[i]->GetPosition();
            const b2Vec2 now = bodies[i]->GetLinearVelocity();
            const glm::vec2 v = toward({p.x, p.y}, starts[i].goal, {now.x, now.y});
            bodies[i]->SetLinearVelocity(b2Vec2(v.x, v.y));
        }
        world.Step(kDt, 8, 3);
        for (size_t i = static_cast<size_t>(frame % 50); i < bodies.size(); i += 50) {
            const b2Vec2 p = bodies[i]->GetPosition();
            for (int r = 0; r < kRays; ++r) {
                const float t = 6.2831855f / kRays * static_cast<float>(r);
                Nearest n;
                // From just outside its own circle: Box2D rays report the shape they start in.
                const b2Vec2 dir(std::cos(t), std::sin(t));
                // The ray covers 0.19 to 5.0 from the centre, so its fractions are of 4.81 and not
                // of kRayLength. It can still start in the agent's own reach sensor, which Nearest
                // passes over.
                world.RayCast(&n, p + (kRadius + 0.01f) * dir, p + kRayLength * dir);
            }
        }
        ++frame;
    }
    state.counters["events/step"] = static_cast<double>(touches.events) / static_cast<double>(frame);
    std::vector<glm::vec2> at;
    for (b2Body* b : bodies) at.push_back({b->GetPosition().x, b->GetPosition().y});
    state.counters["overlap"] = worstOverlap(at);
}
BENCHMARK(BM_CrowdBox2D)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
