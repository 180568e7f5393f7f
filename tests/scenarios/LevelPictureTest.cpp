// Every starter level, drawn offscreen as the player first sees it, shows the island, the sea
// and the kingdoms' land in their colours; in the middle of a scripted claim, the picture
// shows the player's trail and every king in its kingdom's colour.
#ifdef CROWNLAND_HAS_GL

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/runtime/World.h"
#include "game/geometry/Claim.h"
#include "game/level/PropPlacer.h"
#include "game/ui/HealthBar.h"
#include "game/units/Booster.h"
#include "game/progression/Me.h"
#include "game/units/King.h"
#include "game/units/KingdomConfig.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"

#include "engine/render/gl/OffscreenTarget.h"
#include "game/flow/Level.h"
#include "game/sim/SimDriver.h"
#include "support/TempFolder.h"

namespace {

struct Census {
    int sea = 0, island = 0, blue = 0, red = 0;
};

// The sea runs from turquoise at the shore to the camera's clear colour far out, never as bright
// a blue as the player's land; lit land is brighter and more saturated.
Census count(const std::vector<uint8_t>& rgba) {
    Census c;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (b > r + 60 && b + 10 >= g && b <= 225) ++c.sea;
        else if (g > r + 20 && g > b + 40) ++c.island;
        else if (b > 225 && r < 150) ++c.blue;
        else if (r > g + 60 && r > b + 60) ++c.red;
    }
    return c;
}

class LevelPicture : public rendertest::OffscreenTest {
protected:
    testsupport::TempFolder tmp;
};

TEST_F(LevelPicture, EachStarterLevelShowsTheIslandTheSeaAndEveryKingdomsLand) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::SimOptions o;
        o.level = level;
        o.profile = (tmp.path() / std::to_string(level)).string();
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        game::SimDriver sim(o);
        ASSERT_EQ(sim.boot(), 0) << sim.error();
        for (int i = 0; i < 5 && !game::Level::current(); ++i) ASSERT_TRUE(sim.frame());
        ASSERT_NE(game::Level::current(), nullptr);
        ASSERT_TRUE(sim.frame());

        const Census c = count(draw(sim.world()));
        const int total = Width * Height;
        EXPECT_GT(c.sea, total / 20) << "sea";
        EXPECT_GT(c.island, total / 10) << "island";
        EXPECT_GT(c.blue, total / 200) << "the player's land";
        EXPECT_GT(c.red, total / 200) << "the red rival's land";
        sim.finish();
    }
}

// A bigger picture than the census's: kings are a few dozen pixels tall in it.
class ClaimPicture : public rendertest::OffscreenTest {
protected:
    static constexpr int W = 540, H = 960;

    void SetUp() override { openWindow(W, H); }
    // Pixel (x from the left, y from the bottom, as the camera gives them).
    static const uint8_t* at(const std::vector<uint8_t>& rgba, int x, int y) {
        return &rgba[(size_t(H - 1 - y) * W + size_t(x)) * 4];
    }

    testsupport::TempFolder tmp;
};

// How far apart two colours' hues are, brightness aside (sun, shade and the sky's light
// change brightness much more than hue): distance of their rgb shares.
float hueDistance(const glm::vec3& a, const glm::vec3& b) {
    const float sa = a.r + a.g + a.b, sb = b.r + b.g + b.b;
    if (sa <= 0.0f || sb <= 0.0f) return 1.0f;
    const glm::vec3 d = a / sa - b / sb;
    return std::max({std::abs(d.r), std::abs(d.g), std::abs(d.b)});
}
glm::vec3 rgb(const uint8_t* p) { return {float(p[0]), float(p[1]), float(p[2])}; }
int dominantChannel(const glm::vec4& colour) {
    if (colour.r >= colour.g && colour.r >= colour.b) return 0;
    return colour.g >= colour.b ? 1 : 2;
}

TEST_F(ClaimPicture, AnOpenClaimShowsTheTrailAndEveryKingInItsColour) {
    const std::string script = (tmp.path() / "walk.json").string();
    std::ofstream(script) << R"({"steps": [{"start": true}, {"wait": 0.5},
        {"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1}, {"steer": [0, -1], "seconds": 0.5}]})";
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::SimOptions o;
        o.level = level;
        o.profile = (tmp.path() / std::to_string(level)).string();
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.script = script;
        game::SimDriver sim(o);
        ASSERT_EQ(sim.boot(), 0) << sim.error();
        for (int i = 0; i < 600 && !sim.scriptDone(); ++i) ASSERT_TRUE(sim.frame());
        ASSERT_TRUE(sim.scriptDone());
        game::Kingdom* me = game::Me::me() ? game::Me::me()->kingdom.get() : nullptr;
        ASSERT_TRUE(me && me->king && me->king->claim);
        game::Claim& claim = *me->king->claim;
        ASSERT_EQ(claim.state, game::Claim::State::Active) << "the walk ends out of the land";
        ASSERT_TRUE(claim.line);
        ASSERT_GE(claim.line->positionCount(), 10);

        engine::World& world = sim.world();
        const engine::Camera* camera = engine::Camera::main(world);
        ASSERT_NE(camera, nullptr);
        // Props would hide bits of the trail and the kings behind them; a booster a king holds
        // and its health bar (wide over a first level's king, who has five times the health)
        // are no king.
        for (game::PropPlacer* props : world.findComponents<game::PropPlacer>()) props->object().setActive(false);
        for (game::HealthBar* bar : world.findComponents<game::HealthBar>()) bar->object().setActive(false);
        for (game::Booster* booster : world.findComponents<game::Booster>()) booster->object().setActive(false);
        const std::vector<uint8_t> picture = draw(world);
        if (const char* dir = std::getenv("CROWNLAND_PICTURES"))
            engine::writePng((std::filesystem::path(dir) / ("claim " + std::to_string(level) + ".png")).string(), W, H,
                             picture);

        // The trail: along the recorded points (away from the king) the ribbon covers the
        // ground in the kingdom's line colour, and without the line the ground shows instead.
        claim.line->setEnabled(false);
        const std::vector<uint8_t> bare = draw(world);
        claim.line->setEnabled(true);
        const glm::vec4 lineColour = me->config->line()->color * 255.0f;
        int onTrail = 0, samples = 0;
        for (int i = 0; i + 4 < claim.line->positionCount(); i += 2) {
            const glm::vec3 s = camera->worldToScreenPoint(claim.line->positions[size_t(i)], W, H);
            if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= W || s.y >= H) continue;
            ++samples;
            const uint8_t* p = at(picture, int(s.x), int(s.y));
            const uint8_t* q = at(bare, int(s.x), int(s.y));
            const bool changed = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
            // Lit by the sun and the sky, a colour keeps its order of channels.
            const bool tinted = dominantChannel(lineColour) == dominantChannel({p[0], p[1], p[2], 255});
            onTrail += changed && tinted ? 1 : 0;
        }
        ASSERT_GE(samples, 5);
        EXPECT_GE(onTrail, samples * 8 / 10) << onTrail << " of " << samples << " trail points show the line";

        // Every king in the picture (the camera follows the player's, so rivals may be out of
        // it): of the pixels the king covers (their hue changes when it is hidden; its shadow
        // only darkens the ground), a good share has its kingdom's hue.
        int kingsSeen = 0;
        for (const auto& k : game::Kingdoms::All()) {
            if (!k || !k->king) continue;
            SCOPED_TRACE(k->object().name());
            engine::SceneObject& king = k->king->object();
            const glm::vec3 s = camera->worldToScreenPoint(king.transform().position() + glm::vec3(0, 0.6f, 0), W, H);
            if (s.z <= 0.0f || s.x < 20 || s.y < 30 || s.x >= W - 20 || s.y >= H - 30) {
                EXPECT_NE(k.get(), me) << "the player's king is always in the picture";
                continue;
            }
            ++kingsSeen;
            king.setActive(false);
            const std::vector<uint8_t> without = draw(world);
            king.setActive(true);
            const glm::vec3 team = glm::vec3(k->Color()->color);
            int covered = 0, painted = 0;
            for (int y = int(s.y) - 30; y <= int(s.y) + 30; ++y)
                for (int x = int(s.x) - 20; x <= int(s.x) + 20; ++x) {
                    if (x < 0 || y < 0 || x >= W || y >= H) continue;
                    const glm::vec3 p = rgb(at(picture, x, y)), q = rgb(at(without, x, y));
                    if (hueDistance(p, q) < 0.03f) continue;
                    ++covered;
                    painted += hueDistance(p, team) < 0.06f ? 1 : 0;
                }
            EXPECT_GE(covered, 25) << "the king is hardly drawn";
            EXPECT_GE(painted, covered / 5) << painted << " of " << covered << " king pixels in the kingdom's colour";
        }
        EXPECT_GE(kingsSeen, 1);
        sim.finish();
    }
}

} // namespace

#endif
