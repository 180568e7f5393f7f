#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "NavScene.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"

using namespace engine;
using namespace navtest;

namespace {

bool inside(glm::vec3 p, glm::vec3 centre, glm::vec3 size) {
    return std::abs(p.x - centre.x) < size.x / 2 && std::abs(p.z - centre.z) < size.z / 2;
}

// Moves the agent's object by its desired velocity, as a soldier's body would, and returns
// the positions it passed.
std::vector<glm::vec3> walk(NavScene& s, NavAgent* a, float seconds) {
    std::vector<glm::vec3> trail;
    for (int i = 0; i < int(seconds * 60); ++i) {
        a->transform().translate(a->desiredVelocity() / 60.0f);
        trail.push_back(a->transform().position());
        s.tick();
    }
    return trail;
}

struct Level : NavScene {
    static constexpr glm::vec3 kTower{0, 1.5f, 0}, kTowerSize{4, 3, 4};
    Level() {
        building(kTower, kTowerSize);
        EXPECT_TRUE(surface->build());
    }
};

} // namespace

TEST(NavSurface, BuildsWalkableIslandButNotTheSeaFloorOrTheBuildings) {
    Level s;
    ASSERT_TRUE(s.nav().hasSurface());
    EXPECT_TRUE(s.surface->built());
    glm::vec3 at;
    ASSERT_TRUE(s.nav().closestPoint({8, 0.5f, 8}, at));
    EXPECT_NEAR(at.x, 8, 1e-3);
    EXPECT_NEAR(at.y, 0, 0.15);
    // The sea floor's top is level with the island, yet only a blocker.
    EXPECT_FALSE(s.nav().closestPoint({30, 0, 30}, at));
    // Neither the roof nor the floor inside a building is walkable: the nearest point is
    // outside its walls, an agent's radius off.
    ASSERT_TRUE(s.nav().closestPoint({0, 0, -1.5f}, at, {2, 4, 2}));
    EXPECT_FALSE(inside(at, Level::kTower, Level::kTowerSize + 0.5f)) << at.x << " " << at.z;
    EXPECT_FALSE(s.nav().closestPoint({0, 3, 0}, at, {1, 0.5f, 1}));
}

TEST(NavSurface, FailedBuildIsLoggedAndKeepsThePreviousSurface) {
    Level s;
    NavAgent* a = s.agent({0, 0, -8});
    a->setDestination({0, 0, 8});
    s.tick(3);
    ASSERT_TRUE(a->hasPath());
    s.surface->layerMask = 1u << 20;  // nothing there
    LogCapture log;
    EXPECT_FALSE(s.surface->build());
    EXPECT_TRUE(log.contains("Navigation surface \"Level\": no walkable geometry")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_TRUE(s.nav().hasSurface());
    s.tick();
    EXPECT_TRUE(a->hasPath());
}

TEST(NavSurface, AHugeWalkableAreaIsRefusedNotBuilt) {
    NavScene s(400.0f);
    LogCapture log;
    EXPECT_FALSE(s.surface->build());
    EXPECT_TRUE(log.contains("walkable area too large"));
    EXPECT_FALSE(s.nav().hasSurface());
}

TEST(NavAgent, PathGoesAroundTheObstacleAndReachesTheFarSide) {
    Level s;
    NavAgent* a = s.agent({0.2f, 0, -3});  // just in front of the tower's south wall
    a->setDestination({0, 0, 6});
    EXPECT_TRUE(a->pathPending());
    s.tick();
    ASSERT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    const glm::vec3 v = a->desiredVelocity();
    EXPECT_NEAR(glm::length(v), a->speed, 1e-3);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_GT(std::abs(v.x), 2 * std::abs(v.z)) << "sideways, not into the wall: " << v.x << " " << v.z;

    const auto trail = walk(s, a, 6.0f);
    for (const glm::vec3& p : trail) ASSERT_FALSE(inside(p, Level::kTower, Level::kTowerSize)) << p.x << " " << p.z;
    const glm::vec3 end = a->transform().position();
    EXPECT_LT(glm::length(glm::vec3(end.x, 0, end.z) - glm::vec3(0, 0, 6)), 0.05f);
    EXPECT_LT(glm::length(a->desiredVelocity()), 0.5f) << "slows down at the end";
}

TEST(NavAgent, DestinationOnTheCorridorNeedsNoSearch) {
    Level s;
    NavAgent* a = s.agent({-10, 0, -10});
    a->setDestination({10, 0, 10});
    s.tick();
    ASSERT_TRUE(a->hasPath());
    a->setDestination({10.3f, 0, 10.2f});  // the target moved a little
    s.tick();
    EXPECT_EQ(s.nav().lastFrame().iterations, 0);
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    ASSERT_GT(a->cornerCount(), 0);
    const glm::vec3 last = a->corner(a->cornerCount() - 1);
    EXPECT_NEAR(last.x, 10.3f, 0.05f);
    EXPECT_NEAR(last.z, 10.2f, 0.05f);
}

// With budget 1 each search step costs a frame; with 150 a frame serves many paths.
TEST(NavigationSystem, TheBudgetLimitsSearchesPerFrame) {
    struct Case {
        int budget;
        int maxPerFrame;  // paths completed in any one frame
    };
    for (Case c : {Case{1, 1}, Case{150, 1000}}) {
        SCOPED_TRACE(c.budget);
        Level s;
        s.nav().setPathfindingBudget(c.budget);
        std::vector<NavAgent*> agents;
        for (int i = 0; i < 12; ++i) agents.push_back(s.agent({-15.0f + 2.5f * i, 0, -15}));
        for (int i = 0; i < 12; ++i) agents[size_t(i)]->setDestination({15.0f - 2.5f * i, 0, 15});
        int frames = 0, done = 0, firstFrame = -1;
        while (done < 12 && frames < 2000) {
            s.tick();
            ++frames;
            const auto& f = s.nav().lastFrame();
            EXPECT_LE(f.iterations, c.budget);
            EXPECT_LE(f.completed, c.maxPerFrame);
            if (firstFrame < 0) firstFrame = f.completed;
            done = 0;
            for (NavAgent* a : agents) done += a->hasPath();
        }
        EXPECT_EQ(done, 12) << "every request is served in the end";
        if (c.budget == 150) EXPECT_EQ(firstFrame, 12);
        else EXPECT_GT(frames, 12 * 3);
    }
}

// Re-planning faster than the queue drains must not push an agent back: its request keeps
// its place and is served with the newest destination.
TEST(NavigationSystem, ANewDestinationReplacesThePendingOneInPlace) {
    Level s;
    s.nav().setPathfindingBudget(1);
    NavAgent* first = s.agent({-15, 0, -15});
    NavAgent* second = s.agent({15, 0, -15});
    first->setDestination({15, 0, 15});
    second->setDestination({-15, 0, 15});
    for (int i = 0; i < 200 && !first->hasPath(); ++i) {
        s.tick();
        second->setDestination({-15.0f + 0.01f * i, 0, 15 - 0.01f * i});
        if (i % 2) first->setDestination({15, 0, 15.0f - 0.01f * i});
    }
    ASSERT_TRUE(first->hasPath());
    for (int i = 0; i < 200 && !second->hasPath(); ++i) s.tick();
    ASSERT_TRUE(second->hasPath());
    const glm::vec3 goal = second->destination();
    for (int i = 0; i < 50 && second->pathPending(); ++i) s.tick();
    ASSERT_FALSE(second->pathPending());
    const glm::vec3 last = second->corner(second->cornerCount() - 1);
    EXPECT_LT(glm::distance(glm::vec3(last.x, 0, last.z), goal), 0.2f) << "toward the newest destination";
}

// An agent whose destination jumps every frame, while its search is under way, must not
// hold the front of the queue.
TEST(NavigationSystem, AnAgentReplanningEveryFrameDoesNotHoldUpOthers) {
    Level s;
    s.nav().setPathfindingBudget(1);
    NavAgent* restless = s.agent({-15, 0, -15});
    NavAgent* patient = s.agent({15, 0, -15});
    restless->setDestination({15, 0, 15});
    patient->setDestination({-15, 0, 15});
    for (int i = 0; i < 400 && !patient->hasPath(); ++i) {
        s.tick();
        restless->setDestination(i % 2 ? glm::vec3(15, 0, 15) : glm::vec3(-15, 0, 15));
    }
    EXPECT_TRUE(patient->hasPath());
    EXPECT_TRUE(restless->hasPath());
}

TEST(NavAgent, OffTheSurfaceThereIsNoPathUntilItComesBack) {
    Level s;
    NavAgent* a = s.agent({35, 0, 0});  // in the sea
    a->setDestination({-10, 0, 0});
    s.tick(3);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0.0f));
    a->transform().setPosition({18, 0, 0});  // waded ashore
    s.tick(2);
    EXPECT_TRUE(a->hasPath());
    // Pushed out to sea while following its path: the path is dropped.
    a->transform().setPosition({30, -0.5f, 5});
    s.tick();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0.0f));

    NavAgent* b = s.agent({-5, 0, -5});
    b->setDestination({80, 0, 80});  // a destination far out at sea
    s.tick(2);
    EXPECT_FALSE(b->hasPath());
    EXPECT_FALSE(b->pathPending());
    // One just off the shore, or inside a big building, leads to the nearest standing place.
    for (glm::vec3 goal : {glm::vec3(23, 0, -5), glm::vec3(0, 0, 0)}) {
        b->setDestination(goal);
        s.tick(2);
        ASSERT_TRUE(b->hasPath());
        const glm::vec3 last = b->corner(b->cornerCount() - 1);
        EXPECT_LT(glm::distance(glm::vec3(last.x, 0, last.z), goal), 3.5f);
    }
}

TEST(NavAgent, DisabledOrDestroyedAgentsDropRequestAndPath) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Level s;
        s.nav().setPathfindingBudget(1);  // searches take many frames
        NavAgent* gone = s.agent({-15, 0, -15});
        NavAgent* other = s.agent({15, 0, -15});
        NavAgent* walker = s.agent({-10, 0, 10});
        walker->setDestination({-12, 0, 12});
        gone->setDestination({15, 0, 15});
        other->setDestination({-15, 0, 15});
        s.tick(3);  // the first search is under way
        ASSERT_TRUE(gone->pathPending());
        if (destroy) s.world.destroy(gone);
        else gone->setEnabled(false);
        s.tick();
        if (!destroy) {
            EXPECT_FALSE(gone->pathPending());
            EXPECT_FALSE(gone->hasPath());
            EXPECT_EQ(gone->desiredVelocity(), glm::vec3(0.0f));
        }
        EXPECT_EQ(s.nav().agentCount(), 2);
        for (int i = 0; i < 300 && !other->hasPath(); ++i) s.tick();
        EXPECT_TRUE(other->hasPath()) << "the queue moves on past it";
        if (!destroy) {
            gone->setEnabled(true);  // enabled later it works, from nothing
            EXPECT_FALSE(gone->pathPending());
            gone->setDestination({15, 0, 15});
            for (int i = 0; i < 300 && !gone->hasPath(); ++i) s.tick();
            EXPECT_TRUE(gone->hasPath());
        }
    }
}

TEST(NavSurface, ARebuildDropsPathsAndPlansThemAgainAroundNewBuildings) {
    Level s;
    NavAgent* a = s.agent({8, 0, -8});
    a->setDestination({8, 0, 8});
    s.tick();
    ASSERT_TRUE(a->hasPath());
    EXPECT_EQ(a->cornerCount(), 1) << "a straight run";

    const glm::vec3 wall{8, 1, 0}, wallSize{6, 2, 1};
    s.building(wall, wallSize);
    ASSERT_TRUE(s.surface->build());
    EXPECT_FALSE(a->hasPath());
    EXPECT_TRUE(a->pathPending());
    s.tick();
    ASSERT_TRUE(a->hasPath());
    EXPECT_GE(a->cornerCount(), 2) << "around the new wall";
    for (const glm::vec3& p : walk(s, a, 8.0f)) ASSERT_FALSE(inside(p, wall, wallSize)) << p.x << " " << p.z;
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(8, 0, 8)), 0.1f);
}

TEST(NavigationSystem, WithoutASurfaceAgentsHaveNoPathAndNothingIsLogged) {
    NavScene s;
    LogCapture log;
    NavAgent* a = s.agent({0, 0, 0});
    a->setDestination({5, 0, 5});
    s.tick(5);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_EQ(a->desiredVelocity(), glm::vec3(0.0f));
    glm::vec3 at;
    EXPECT_FALSE(s.nav().closestPoint({0, 0, 0}, at));
    EXPECT_TRUE(log.lines().empty());
    // A surface built later serves the destination given before it.
    ASSERT_TRUE(s.surface->build());
    s.tick();
    EXPECT_TRUE(a->hasPath());
    // It goes with the component that built it.
    s.world.destroy(&s.surface->object());
    s.tick();
    EXPECT_FALSE(s.nav().hasSurface());
    EXPECT_FALSE(a->hasPath());
}

// The object is moved by its body, not by the agent: the path follows it, and when it turns
// up somewhere the corridor cannot reach (past a wall), the path is planned again from there.
TEST(NavAgent, ThePathFollowsTheObjectAndIsPlannedAgainWhenItJumps) {
    Level s;
    NavAgent* a = s.agent({0, 0, -4});
    a->setDestination({0, 0, 6});
    s.tick();
    ASSERT_TRUE(a->hasPath());
    ASSERT_GE(a->cornerCount(), 2);
    // Nudged sideways: the first corner is still the tower's near corner on that side.
    a->transform().translate({-0.5f, 0, 0});
    s.tick();
    EXPECT_TRUE(a->hasPath());
    a->transform().setPosition({0, 0, 3.5f});  // behind the tower
    s.tick(2);
    ASSERT_TRUE(a->hasPath());
    const glm::vec3 v = a->desiredVelocity();
    EXPECT_GT(v.z, 0.9f * glm::length(v)) << "straight on to the destination: " << v.x << " " << v.z;
}

TEST(NavAgent, ClonesAreAgentsOfTheirOwn) {
    Level s;
    SceneObject* prefab = s.world.createTemplate("Soldier");
    prefab->addComponent<NavAgent>()->speed = 5;
    NavAgent* a = s.world.instantiate(*prefab, glm::vec3(-8, 0, -8), glm::quat(1, 0, 0, 0))->getComponent<NavAgent>();
    a->setDestination({8, 0, 8});
    s.tick();
    ASSERT_TRUE(a->hasPath());
    NavAgent* b = s.world.instantiate(a->object(), glm::vec3(8, 0, -8), glm::quat(1, 0, 0, 0))->getComponent<NavAgent>();
    EXPECT_FLOAT_EQ(b->speed, 5.0f);
    EXPECT_FALSE(b->hasPath()) << "a copy of a walking agent starts without a path";
    EXPECT_FALSE(b->pathPending());
    b->setDestination({-8, 0, 8});
    s.tick();
    ASSERT_TRUE(a->hasPath() && b->hasPath());
    EXPECT_EQ(s.nav().agentCount(), 2);
    EXPECT_GT(a->desiredVelocity().x, 0.0f);
    EXPECT_LT(b->desiredVelocity().x, 0.0f);
}
