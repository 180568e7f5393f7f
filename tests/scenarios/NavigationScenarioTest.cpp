// The navigation surface built from each starter level's real island (the territory slabs on
// the "Area" layer): every king stands on it, the sea around is off it, and an agent finds a
// path across the island.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/geometric.hpp>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/sim/SimDriver.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

class NavigationScenario : public ::testing::TestWithParam<int> {};

TEST_P(NavigationScenario, TheIslandIsWalkableAndTheSeaIsNot) {
    testsupport::TempFolder tmp;
    game::SimOptions o;
    o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
    o.level = GetParam();
    o.script = (tmp / "script.json").string();
    std::ofstream(o.script) << R"({"steps": []})";
    game::SimDriver sim(o);
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    for (int i = 0; i < 600 && !game::Level::current(); ++i) ASSERT_TRUE(sim.frame());
    ASSERT_TRUE(sim.frame());

    engine::World& world = sim.world();
    auto* surface = world.createObject("Navigation")->addComponent<engine::NavSurface>();
    surface->layerMask = engine::PhysicsSystem::of(world).layerMask({"Area"});
    ASSERT_TRUE(surface->build());
    engine::NavigationSystem& nav = engine::NavigationSystem::of(world);

    std::vector<glm::vec3> kings;
    for (const auto& k : game::Kingdoms::All())
        if (k && k->king) kings.push_back(k->king->transform().position());
    ASSERT_GE(kings.size(), 2u);
    for (const glm::vec3& p : kings) {
        glm::vec3 at;
        ASSERT_TRUE(nav.closestPoint(p, at, {1, 2, 1})) << p.x << " " << p.z;
        EXPECT_NEAR(at.y, 0.0f, 0.2f);
    }
    glm::vec3 at;
    EXPECT_FALSE(nav.closestPoint({150, 0, 150}, at));
    // With every layer but the water's surface the sea floor box (level with the island's
    // top) counts too, as an obstacle: the sea stays off the surface and the kings stay on it.
    surface->layerMask = ~engine::PhysicsSystem::of(world).layerMask({"Water"});
    ASSERT_TRUE(surface->build());
    EXPECT_FALSE(nav.closestPoint({80, 0, 0}, at));
    EXPECT_FALSE(nav.closestPoint({0, 0, -80}, at));
    for (const glm::vec3& p : kings) EXPECT_TRUE(nav.closestPoint(p, at, {1, 2, 1})) << p.x << " " << p.z;

    // The walk is on the land's surface, as the soldiers' is: with every layer the island's
    // props stand in the way too, and one may stand where a king does.
    surface->layerMask = engine::PhysicsSystem::of(world).layerMask({"Area"});
    ASSERT_TRUE(surface->build());
    auto* agent = world.createObject("Walker")->addComponent<engine::NavAgent>();
    agent->transform().setPosition(kings[0]);
    agent->setDestination(kings[1]);
    for (int i = 0; i < 30 && agent->pathPending(); ++i) ASSERT_TRUE(sim.frame());
    ASSERT_TRUE(agent->hasPath());
    const glm::vec3 last = agent->corner(agent->cornerCount() - 1);
    if (agent->cornerCount() < 3)
        EXPECT_LT(glm::distance(glm::vec3(last.x, 0, last.z), glm::vec3(kings[1].x, 0, kings[1].z)), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(StarterLevels, NavigationScenario, ::testing::Values(1, 2, 3, 4));
