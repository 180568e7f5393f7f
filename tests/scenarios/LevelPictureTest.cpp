// Every starter level, drawn offscreen as the player first sees it, shows the island, the sea
// and the kingdoms' land in their colours.
#ifdef CROWNLAND_HAS_GL

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/gl/OffscreenTarget.h"
#include "game/flow/Level.h"
#include "game/sim/SimDriver.h"
#include "support/TempFolder.h"

namespace {

struct Census {
    int sea = 0, island = 0, blue = 0, red = 0;
};

// The clear colour of the levels' camera is the sea; lit land is brighter and more saturated.
Census count(const std::vector<uint8_t>& rgba) {
    Census c;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        if (std::abs(r - 0x3D) <= 2 && std::abs(g - 0x8F) <= 2 && std::abs(b - 0xC8) <= 2) ++c.sea;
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

} // namespace

#endif
