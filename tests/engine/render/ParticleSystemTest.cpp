// Particle effects simulated as data: bursts with count ranges, cycles and intervals, the
// rate and its multiplier, stopping, lifetimes, and emission from a point cloud.
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include <glm/geometric.hpp>

#include "engine/runtime/World.h"

using namespace engine;

namespace {

// Each Effect owns its World, so cases share no particles, and ps stays valid while the Effect
// lives. The object stands off the origin so that positions taken in the wrong frame show up. With
// the rate at zero, particles come just from what a case asks for.
struct Effect {
    World world;
    ParticleSystem* ps = nullptr;
    Effect() {
        SceneObject* o = world.createObject("Effect");
        o->transform().setPosition({10, 0, 0});
        ps = o->addComponent<ParticleSystem>();
        ps->emissionRate = 0.0f;
        ps->startLifetime = 100.0f;  // nothing dies unless a case wants it
        ps->gravity = 0.0f;
    }
    // Total particles made after `seconds` of steps of `dt`.
    int run(float seconds, float dt = 0.01f) {
        // The small slack absorbs rounding in the summed t: 0.05 seconds at 0.01 is meant to be
        // five steps, and without it a t just short of 0.05 would add a sixth.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) ps->simulate(dt);
        // This is the running total since the effect was made, not the count of this call, so a
        // second run that emits nothing returns the same number again.
        return ps->emitted();
    }
};

TEST(ParticleSystemTest, BurstsEmitTheirCountRangeOncePerCycleAtTheirInterval) {
    struct Case {
        const char* name;
        ParticleSystem::Burst burst;
        float seconds;
        int least, most;
    };
    // Each burst lists its time, least count, greatest count, cycles and interval. Three cycles
    // 0.2 apart fire at 0, 0.2 and 0.4, so 0.25 seconds sees two of them, 20 particles. A cycle
    // count of 0 repeats without end: 0 to 0.9 gives ten, and rounding decides whether the one due
    // at 1.0 still falls inside the run.
    const Case cases[] = {
        {"one burst at play", {0.0f, 30, 30, 1, 0.1f}, 0.05f, 30, 30},
        {"a range", {0.0f, 4, 6, 1, 0.1f}, 0.05f, 4, 6},
        {"three cycles", {0.0f, 10, 10, 3, 0.2f}, 1.0f, 30, 30},
        {"cycles still to come", {0.0f, 10, 10, 3, 0.2f}, 0.25f, 20, 20},
        {"later start", {0.5f, 7, 7, 1, 0.1f}, 0.4f, 0, 0},
        {"endless cycles", {0.0f, 1, 1, 0, 0.1f}, 1.0f, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect e;
        e.ps->bursts = {c.burst};
        e.ps->play();
        const int made = e.run(c.seconds);
        EXPECT_GE(made, c.least);
        EXPECT_LE(made, c.most);
        // Lifetimes far exceed the run, so the living must equal the emitted.
        EXPECT_EQ(int(e.ps->particles().size()), made);
    }
    // A range really varies over many plays.
    Effect e;
    e.ps->bursts = {{0.0f, 4, 6, 1, 0.1f}};
    std::set<int> seen;
    // Calling play() again starts the burst anew, so each pass adds one burst, measured as the
    // growth of the running total. Forty passes make it very unlikely that one of the three counts
    // never comes up.
    for (int i = 0; i < 40; ++i) {
        const int before = e.ps->emitted();
        e.ps->play();
        e.ps->simulate(0.01f);
        seen.insert(e.ps->emitted() - before);
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

TEST(ParticleSystemTest, RateTimesMultiplierWhilePlayingAndNothingAfterStop) {
    Effect e;
    e.ps->emissionRate = 20.0f;
    e.ps->emissionRateMultiplier = 2.5f;
    e.ps->play();
    // 20 a second times 2.5 is 50 a second, so two seconds make exactly 100.
    EXPECT_EQ(e.run(2.0f), 100);
    e.ps->emissionRateMultiplier = 0.0f;  // the king repairs nothing
    EXPECT_EQ(e.run(1.0f), 100);
    e.ps->emissionRateMultiplier = 1.0f;
    e.ps->stop();
    EXPECT_FALSE(e.ps->isPlaying());
    EXPECT_EQ(e.run(1.0f), 100);
    EXPECT_EQ(e.ps->particles().size(), 100u) << "stopping leaves the living particles";

    // Without looping, emission ends after the duration.
    Effect once;
    once.ps->emissionRate = 10.0f;
    once.ps->looping = false;
    once.ps->duration = 0.5f;
    once.ps->play();
    // 10 a second for the 0.5 of the duration makes 5, though the run goes on to 2 seconds; the
    // effect then stops playing without a call to stop().
    EXPECT_EQ(once.run(2.0f), 5);
    EXPECT_FALSE(once.ps->isPlaying());
}

TEST(ParticleSystemTest, ParticlesAgeMoveAndDieAfterTheirLifetime) {
    Effect e;
    e.ps->startLifetime = 1.0f;
    e.ps->gravity = 10.0f;
    // emit() works without play(), and all fifty start at the same moment, so their ages stay
    // equal and only their lifetimes differ.
    e.ps->emit(50);
    ASSERT_EQ(e.ps->particles().size(), 50u);
    // At 0.4 seconds even the shortest lifetime, 0.5, has not run out, so all fifty are still
    // there to be checked for movement.
    e.run(0.4f);
    for (const auto& p : e.ps->particles()) EXPECT_NE(p.position, glm::vec3(10, 0, 0));
    e.run(0.2f);  // lifetimes are 0.5 to 1 of the start lifetime
    EXPECT_LT(e.ps->particles().size(), 50u);
    EXPECT_GT(e.ps->particles().size(), 0u);
    // The total is now 1.1 seconds, past the longest possible lifetime of 1.
    e.run(0.5f);
    EXPECT_TRUE(e.ps->particles().empty());
    EXPECT_EQ(e.ps->mesh()->triangleCount(), 0u);

    e.ps->maxParticles = 8;
    e.ps->emit(20);
    EXPECT_EQ(e.ps->particles().size(), 8u) << "never more than maxParticles";
    EXPECT_EQ(e.ps->mesh()->triangleCount(), 8u * 8u) << "one small solid a particle";
}

TEST(ParticleSystemTest, APointCloudShapeEmitsFromItsPointsInTheEffectsFrame) {
    Effect e;
    // Without speed, and with no simulate() call, the particles stay exactly on the points they
    // came from, so the positions can be compared as exact floats.
    e.ps->startSpeed = 0.0f;
    auto cloud = std::make_shared<Mesh>();
    cloud->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 2}};
    e.ps->shapeMesh = cloud;
    // Sixty draws over three points make it very unlikely that one is never chosen.
    e.ps->emit(60);
    std::set<std::tuple<float, float, float>> at;
    for (const auto& p : e.ps->particles()) at.insert({p.position.x, p.position.y, p.position.z});
    // The effect's object stands at x = 10: the points move with it.
    EXPECT_EQ(at, (std::set<std::tuple<float, float, float>>{{10, 0, 0}, {11, 0, 0}, {10, 0, 2}}));
}

TEST(ParticleSystemTest, LevelDataBurstsBecomeBurstsWhenCreated) {
    World world;
    SceneObject* o = world.createTemplate("Effect");
    auto* ps = o->addComponent<ParticleSystem>();
    ps->burstCounts = {5, 9};
    // Shorter than burstCounts on purpose: the second burst has no maximum of its own and takes
    // its minimum, 9, for both ends.
    ps->burstMaxCounts = {8};
    ps->burstCycles = 2;
    ps->burstInterval = 0.3f;
    SceneObject* live = world.instantiate(*o);
    const auto& bursts = live->getComponent<ParticleSystem>()->bursts;
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].minCount, 5);
    EXPECT_EQ(bursts[0].maxCount, 8);
    EXPECT_EQ(bursts[1].minCount, 9);
    EXPECT_EQ(bursts[1].maxCount, 9);
    EXPECT_EQ(bursts[1].cycleCount, 2);
    EXPECT_FLOAT_EQ(bursts[1].interval, 0.3f);
}

TEST(ParticleSystemTest, PlaysWithTheWorldsClock) {
    World world;
    auto* ps = world.createObject("Effect")->addComponent<ParticleSystem>();
    ps->emissionRate = 60.0f;
    ps->play();
    // Nothing calls simulate() here, so the world's tick has to drive the effect. One second at 60
    // a second gives 60, give or take one for rounding in the summed fractions.
    for (int i = 0; i < 60; ++i) world.tick(1.0f / 60.0f);
    EXPECT_NEAR(ps->emitted(), 60, 1);
}

}  // namespace
