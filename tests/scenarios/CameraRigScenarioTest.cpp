// The camera rig on the real starter levels, in-process through the sim driver, as a phone
// held upright (540 x 960) shows it: an overview of every kingdom held still on the start
// screen, a glide to the player's king when play starts, and a framing that keeps the king
// and its land in view while it walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/runtime/World.h"
#include "game/flow/Level.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/ui/Attacher.h"
#include "game/ui/Follower.h"
#include "game/ui/FollowerConfig.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

namespace {

using game::Follower;
using game::Level;
using game::SimDriver;

constexpr int kWidth = 540, kHeight = 960;

class CameraRigScenario : public ::testing::Test {
protected:
    void boot(int n, const std::string& script) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = n;
        o.profile = (tmp / "profile").string();
        o.script = (tmp / "script.json").string();
        std::ofstream(o.script) << script;
        sim_.reset();
        sim_ = std::make_unique<SimDriver>(o);
        ASSERT_EQ(sim_->boot(), 0) << sim_->error();
        ASSERT_TRUE(runUntil([] { return Level::current() && game::Me::me() && game::Me::me()->kingdom; }));
        ASSERT_TRUE(frames(2));  // everything has had its first frame
        me = game::Me::me()->kingdom.get();
        camera = engine::Camera::main(sim_->world());
        ASSERT_NE(camera, nullptr);
        follower = camera->getComponent<Follower>();
        ASSERT_NE(follower, nullptr);
    }
    bool runUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int i = 0; i < limit && !done(); ++i)
            if (!sim_->frame()) return false;
        return done();
    }
    bool frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!sim_->frame()) return false;
        return true;
    }
    glm::vec3 screen(const glm::vec3& p) const { return camera->worldToScreenPoint(p, kWidth, kHeight); }

    testsupport::TempFolder tmp;
    std::unique_ptr<SimDriver> sim_;
    game::Kingdom* me = nullptr;
    engine::Camera* camera = nullptr;
    Follower* follower = nullptr;
};

// Pixels from the edge that count as "in view": what the thumbs and the counters cover.
constexpr float kMargin = 40.0f;

bool inView(const glm::vec3& s) {
    return s.z > 0.0f && s.x >= kMargin && s.x <= kWidth - kMargin && s.y >= kMargin && s.y <= kHeight - kMargin;
}

TEST_F(CameraRigScenario, TheStartScreenHoldsAnOverviewOfEveryKingdomStill) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        boot(level, R"({"steps": [{"wait": 2}]})");
        EXPECT_FALSE(follower->enabled());
        EXPECT_EQ(follower->state, Follower::State::Waiting);
        const glm::vec3 at = camera->transform().position();
        const glm::quat turn = camera->transform().rotation();
        ASSERT_TRUE(frames(60));
        EXPECT_EQ(camera->transform().position(), at);
        EXPECT_EQ(camera->transform().rotation(), turn);

        int kingdoms = 0;
        for (const auto& k : game::Kingdoms::All()) {
            if (!k || !k->king || !k->territory) continue;
            ++kingdoms;
            EXPECT_TRUE(inView(screen(k->king->transform().position()))) << k->Name() << "'s king";
            for (const glm::vec3& corner : game::PolygonHelper::FromPolygon(k->territory->polygon()))
                EXPECT_TRUE(inView(screen(corner))) << k->Name() << "'s land at " << corner.x << ", " << corner.z;
        }
        EXPECT_GE(kingdoms, 2);
        sim_->finish();
    }
}

TEST_F(CameraRigScenario, PlayGlidesToThePlayersKingAndFramesItAndItsLandWhileItWalks) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        boot(level, R"({"steps": [{"wait": 0.5}, {"start": true}, {"wait": 4},
            {"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1.5}, {"wait": 2}]})");
        ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }));
        game::King* king = me->king.get();
        // On some levels the walk meets the rival's army; the camera, not the fight, is tested.
        king->maxHealth = 1000.0f;
        king->health(king->maxHealth);

        // The way from the overview to the king: gentle, without jumps.
        const glm::vec3 overview = camera->transform().position();
        glm::vec3 last = overview;
        float longest = 0.0f;
        for (int i = 0; i < 240; ++i) {
            ASSERT_TRUE(frames(1));
            const glm::vec3 now = camera->transform().position();
            longest = std::max(longest, glm::distance(now, last));
            last = now;
        }
        // Spread over dozens of frames: no frame covers more than 4% of the way.
        EXPECT_LT(longest, 0.04f * glm::distance(overview, last)) << "largest move in one frame";
        EXPECT_TRUE(follower->enabled());
        EXPECT_GT(follower->speedCoeff, 0.99f);

        // Settled: the king in the middle, a little below centre so the way ahead shows, and
        // all of its land in view.
        const glm::vec3 k = screen(king->transform().position());
        EXPECT_NEAR(k.x, kWidth / 2.0f, 20.0f);
        EXPECT_GT(k.y, kHeight * 0.3f);
        EXPECT_LT(k.y, kHeight * 0.5f);
        for (const glm::vec3& corner : game::PolygonHelper::FromPolygon(me->territory->polygon()))
            EXPECT_TRUE(inView(screen(corner))) << "land at " << corner.x << ", " << corner.z;

        // Walking out: the king stays well inside the picture every frame.
        while (!sim_->scriptDone()) {
            ASSERT_TRUE(frames(1));
            const glm::vec3 s = screen(king->transform().position());
            ASSERT_GT(s.x, kWidth * 0.25f);
            ASSERT_LT(s.x, kWidth * 0.75f);
            ASSERT_GT(s.y, kHeight * 0.25f);
            ASSERT_LT(s.y, kHeight * 0.65f);
        }
        sim_->finish();
    }
}

} // namespace
