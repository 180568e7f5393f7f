// Rival kings on the real first level, in-process through the sim driver with a fixed seed: a
// rival walks out, closes its claim into land and goes home to claim again; a rival near the
// player's open trail runs across it and kills it, and so does the finger test player near a
// rival's; and autoplay drives the player's king, stepping it off a tower it is wedged against.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/SceneObject.h"
#include "game/control/ConstantInput.h"
#include "game/control/KingAI.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/flow/Level.h"
#include "game/geometry/Claim.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/sim/AutopilotInput.h"
#include "game/sim/SimDriver.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

namespace {

using game::Claim;
using game::KingAI;
using game::Level;

class KingAIScenario : public ::testing::Test {
protected:
    KingAIScenario() {
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            if (onBroadcast) onBroadcast(key, source);
        });
    }
    ~KingAIScenario() override { game::Channel::SetObserver(nullptr); }

    void boot(bool autoplay = false, int seed = 7, bool finger = false) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = 1;
        o.seed = seed;
        o.autoplay = autoplay;
        o.finger = finger;
        if (!autoplay) {
            o.script = (tmp / "script.json").string();
            std::ofstream(o.script) << R"({"steps": [{"start": true}]})";
        }
        sim = std::make_unique<game::SimDriver>(o);
        ASSERT_EQ(sim->boot(), 0) << sim->error();
        ASSERT_TRUE(runUntil([] { return Level::current() && Level::current()->isPlaying(); }));
        me = game::Me::me()->kingdom.get();
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != me) rival = k.get();
        ASSERT_TRUE(rival && rival->king);
        ai = rival->getComponent<KingAI>();
        ASSERT_TRUE(ai);
        ASSERT_EQ(ai->self.get(), rival->king.get()) << "the template names the king it drives";
    }
    bool runUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim->frame()) return false;
        return done();
    }

    testsupport::TempFolder tmp;
    std::unique_ptr<game::SimDriver> sim;
    game::Kingdom* me = nullptr;
    game::Kingdom* rival = nullptr;
    KingAI* ai = nullptr;
    std::function<void(const std::string&, engine::Component*)> onBroadcast;
};

TEST_F(KingAIScenario, ARivalClaimsLandGoesHomeAndSetsOutAgain) {
    engine::LogCapture log;
    boot();
    EXPECT_TRUE(ai->enabled()) << "switched on by \"Level.Playing\"";
    game::King* king = rival->king.get();
    Claim* claim = king->claim.get();
    game::Territory* land = rival->territory.get();
    const float before = land->area();
    const float courage = ai->courage;  // as the level tuned it at the start of play
    int begun = 0, ended = 0, killed = 0;
    onBroadcast = [&](const std::string& key, engine::Component* source) {
        if (source != claim) return;
        begun += key == "Claim.Begin";
        ended += key == "Claim.End";
        killed += key == "Claim.Kill";
    };

    ASSERT_TRUE(runUntil([&] { return begun > 0; }, 1200)) << "the rival leaves its land";
    EXPECT_EQ(king->mode, game::King::Mode::Claiming);
    EXPECT_EQ(ai->states.ToString(), "ClaimLand");
    ASSERT_TRUE(runUntil([&] { return ended + killed > 0; }, 1800));
    ASSERT_EQ(ended, 1) << "the first claim closes: nobody is in its way";
    EXPECT_GT(land->area(), before + 5.0f) << "a planned piece is more than 5 square units";
    EXPECT_TRUE(log.contains("Claim Ended!"));
    EXPECT_EQ(ai->states.ToString(), "GoHome");
    EXPECT_EQ(king->mode, game::King::Mode::Home);
    EXPECT_GT(ai->courage, courage) << "a closed claim gives courage";
    ASSERT_TRUE(ai->inside() && !ai->inside()->empty()) << "home points from the new land";

    // While it stays, it keeps to its land; then it plans again and sets out.
    bool stayedHome = true;
    ASSERT_TRUE(runUntil(
        [&] {
            if (ai->states.ToString() == "GoHome" && king->mode != game::King::Mode::Home) stayedHome = false;
            return begun > 1;
        },
        1800));
    EXPECT_TRUE(stayedHome);
    EXPECT_EQ(ai->states.ToString(), "ClaimLand");
    EXPECT_EQ(me->territory->area(), 25.0f) << "the idle player's land is out of its way";
}

TEST_F(KingAIScenario, ARivalNearThePlayersOpenTrailRunsAcrossItAndKillsIt) {
    boot();
    game::King* player = me->king.get();
    game::King* red = rival->king.get();
    Claim* trail = player->claim.get();
    glm::vec3 redAtKill(0.0f);
    std::vector<glm::vec3> pathAtKill;
    size_t pointsAtKill = 0;
    int kills = 0;
    onBroadcast = [&](const std::string& key, engine::Component* source) {
        if (key != "Claim.Kill" || source != trail) return;
        ++kills;
        redAtKill = red->position();
        pointsAtKill = trail->path.size();
        pathAtKill = trail->path;
    };

    // The player walks north out of its land, then east just south of the rival's land
    // (x 3.5..8.5, z 3.5..8.5), and stands there with its trail open.
    auto* wish = player->player->object().addComponent<game::ConstantInput>();
    player->player->input = wish;
    const std::vector<glm::vec3> waypoints{{-6, 0, 2}, {6, 0, 2}};
    size_t next = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            if (kills) return true;
            if (next == waypoints.size()) {
                wish->horizontalSpeed = wish->verticalSpeed = 0;
                return false;
            }
            glm::vec3 d = waypoints[next] - player->position();
            d.y = 0;
            if (glm::length(d) < 0.3f) {
                ++next;
                return false;
            }
            d = glm::normalize(d);
            wish->horizontalSpeed = d.x;
            wish->verticalSpeed = d.z;
            return false;
        },
        60 * 40));
    EXPECT_EQ(kills, 1);
    EXPECT_GE(pointsAtKill, 10u) << "killed as a trail, not for being too short";
    EXPECT_EQ(player->mode, game::King::Mode::Free);
    // The player walked straight, so the rival, standing on the trail, cut it.
    float nearest = 1e9f;
    for (const glm::vec3& p : pathAtKill) nearest = std::min(nearest, glm::length(glm::vec3(p.x - redAtKill.x, 0, p.z - redAtKill.z)));
    EXPECT_LT(nearest, 1.0f) << "the rival at " << redAtKill.x << "," << redAtKill.z;
    EXPECT_EQ(me->territory->area(), 25.0f);
}

TEST_F(KingAIScenario, AutoplayPutsAKingAIOnThePlayersKingAndPlays) {
    boot(true);
    game::King* king = me->king.get();
    KingAI* pilot = sim->autopilot();
    ASSERT_TRUE(pilot);
    EXPECT_EQ(pilot->self.get(), king);
    auto* input = dynamic_cast<game::AutopilotInput*>(king->player->input.get());
    ASSERT_TRUE(input) << "it took the mover over from the touch input";
    EXPECT_EQ(input->driver.get(), pilot);
    const float before = me->territory->area();
    ASSERT_TRUE(runUntil([&] { return me->territory->area() > before + 5.0f; }, 60 * 30)) << "the player's king claims";
    EXPECT_GT(game::Me::me()->gold(), game::SimDriver::defaultGold) << "and its land pays";
    EXPECT_EQ(sim->stuckKings(), 0);
}

} // namespace

// The autoplay's king pressed against the flat west face of the first level's neutral tower
// at (7, -8), its controller wanting east into it: it stands there for a second, then steps
// aside and walks on past the tower.
TEST_F(KingAIScenario, TheAutoplaysKingStepsOffATowerItIsWedgedAgainst) {
    boot(true);
    game::King* king = me->king.get();
    auto* input = dynamic_cast<game::AutopilotInput*>(king->player->input.get());
    ASSERT_TRUE(input);
    auto* wish = king->object().addComponent<game::ConstantInput>();
    wish->horizontalSpeed = 1.0f;
    wish->verticalSpeed = 0.05f;
    input->driver = wish;
    const glm::vec3 at = king->position();
    king->player->body()->setPosition({6.15f, at.y, -8.0f});
    for (int i = 0; i < 54; ++i) ASSERT_TRUE(sim->frame());
    EXPECT_LT(king->position().x, 6.3f) << "wedged: the wish's small part along the face does not slide it off";
    EXPECT_NEAR(king->position().z, -8.0f, 0.05f);
    EXPECT_TRUE(runUntil([&] { return king->position().x > 7.6f; }, 60 * 5))
        << "past the tower; it stands at " << king->position().x << ", " << king->position().z;
}

TEST_F(KingAIScenario, TheFingerTestPlayerRunsAcrossARivalsOpenTrailNearIt) {
    boot(true, 7, true);
    const engine::Ref<game::King> player = me->king, red = rival->king;
    const Claim* trail = red->claim.get();
    int kills = 0;
    onBroadcast = [&](const std::string& key, engine::Component* source) {
        if (key == "Claim.Kill" && source == trail) ++kills;
    };
    // The rival walks out of its land towards the player's, then turns back east, so that the
    // older part of its open trail lies nearer the player than the rival itself, and stands.
    auto* wish = red->player->object().addComponent<game::ConstantInput>();
    red->player->input = wish;
    const glm::vec3 route[] = {{1.0f, 0.0f, -1.0f}, {5.0f, 0.0f, -1.0f}};
    size_t leg = 0;
    glm::vec3 last = red->position();
    ASSERT_TRUE(runUntil(
        [&] {
            if (kills || !red) return true;
            last = red->position();
            glm::vec3 d = route[leg] - red->position();
            d.y = 0;
            if (glm::length(d) < 0.3f && leg + 1 < std::size(route)) ++leg;
            if (glm::length(d) < 0.3f) d = glm::vec3(0.0f);
            else d = glm::normalize(d);
            wish->horizontalSpeed = d.x;
            wish->verticalSpeed = d.z;
            return false;
        },
        60 * 45))
        << "the rival at " << last.x << "," << last.z << ", the player at " << player->position().x << ","
        << player->position().z;
    EXPECT_EQ(kills, 1);
    EXPECT_TRUE(player) << "the player's king lives";
}
