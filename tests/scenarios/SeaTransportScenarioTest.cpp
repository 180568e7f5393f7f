// A king on a real starter level walks off the island into the sea and back: it becomes a
// boat at the shore within a frame, sails, and stands up again once it is back on land.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/World.h"
#include "game/control/Player.h"
#include "game/flow/Level.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/ui/SeaTransport.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

namespace {

using game::SeaTransport;

class SeaTransportScenario : public ::testing::Test {
protected:
    void boot(const std::string& script) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = 1;
        o.profile = (tmp / "profile").string();
        o.script = (tmp / "script.json").string();
        std::ofstream(o.script) << script;
        sim = std::make_unique<game::SimDriver>(o);
        ASSERT_EQ(sim->boot(), 0) << sim->error();
        ASSERT_TRUE(runUntil([] { return game::Level::current() && game::Me::me() && game::Me::me()->kingdom; }));
        king = game::Me::me()->kingdom->king.get();
        ASSERT_NE(king, nullptr);
        sea = king->getComponent<SeaTransport>();
        ASSERT_NE(sea, nullptr) << "the king template carries a sea transport";
        ASSERT_TRUE(sea->ship && sea->human && sea->fx && sea->player && sea->player->animator);
        ASSERT_NE(game::Kingdoms::Neutral(), nullptr);
        island = game::Kingdoms::Neutral()->territory->polygon();
    }
    bool runUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim->frame()) return false;
        return done();
    }
    bool frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!sim->frame()) return false;
        return true;
    }
    glm::vec3 at() const { return king->transform().position(); }
    bool overIsland(const glm::vec3& p) const { return game::PolygonHelper::IsInsideOf(p, island); }
    float ship() const { return sea->ship->transform().localScale().x; }
    float human() const { return sea->human->transform().localScale().x; }
    bool sailing() const { return sea->player->animator->getBool("sailing"); }

    testsupport::TempFolder tmp;
    std::unique_ptr<game::SimDriver> sim;
    game::King* king = nullptr;
    SeaTransport* sea = nullptr;
    game::Polygon island;
};

TEST_F(SeaTransportScenario, AKingWalkingIntoTheSeaBecomesABoatAndAKingAgainBackOnLand) {
    // West from the player's land at (-6, -5) to past the island's shore near x = -14, and back.
    boot(R"({"steps": [{"start": true}, {"wait": 1}, {"steer": [-1, 0], "seconds": 4},
        {"wait": 0.5}, {"steer": [1, 0], "seconds": 4}, {"wait": 1}]})");
    ASSERT_TRUE(frames(1));
    ASSERT_TRUE(sea->onLand()) << "it stands on land from its first frame";
    ASSERT_TRUE(frames(30));
    EXPECT_TRUE(sea->onLand());
    EXPECT_EQ(ship(), 0.0f);
    EXPECT_EQ(human(), 1.0f);
    EXPECT_FALSE(sailing());
    EXPECT_FALSE(sea->fx->isPlaying());

    // Out to sea: the switch comes at the shore, the frame it leaves the land.
    ASSERT_TRUE(runUntil([&] { return !sea->onLand(); }));
    const glm::vec3 shore = at();
    EXPECT_TRUE(overIsland(shore + glm::vec3(1.5f, 0, 0))) << "at " << shore.x << ", " << shore.z;
    EXPECT_FALSE(overIsland(shore - glm::vec3(1.5f, 0, 0))) << "at " << shore.x << ", " << shore.z;
    EXPECT_TRUE(sailing());
    EXPECT_TRUE(sea->fx->isPlaying());
    ASSERT_TRUE(frames(12));  // 0.2 s
    EXPECT_GT(ship(), 0.3f);
    ASSERT_TRUE(frames(30));  // 0.7 s in all
    EXPECT_NEAR(ship(), 1.0f, 1e-4f);
    EXPECT_NEAR(human(), 0.75f, 1e-4f);

    // It sails on at sea and stays a boat until it is back.
    ASSERT_TRUE(runUntil([&] { return at().x < shore.x - 2.0f || sea->onLand(); }));
    EXPECT_FALSE(sea->onLand());
    EXPECT_FALSE(overIsland(at()));
    EXPECT_TRUE(sailing());

    ASSERT_TRUE(runUntil([&] { return sea->onLand(); }));
    EXPECT_NEAR(at().x, shore.x, 1.5f) << "it lands where it left";
    EXPECT_FALSE(sailing());
    EXPECT_FALSE(sea->fx->isPlaying());
    ASSERT_TRUE(runUntil([&] { return sim->scriptDone(); }));
    EXPECT_TRUE(sea->onLand());
    EXPECT_TRUE(overIsland(at()));
    EXPECT_NEAR(ship(), 0.0f, 1e-4f);
    EXPECT_NEAR(human(), 1.0f, 1e-4f);
    EXPECT_FALSE(sailing());
    EXPECT_TRUE(game::Level::current()->isPlaying()) << "a trip to sea is no defeat";
}

} // namespace
