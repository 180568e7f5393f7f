// Without a window the game still knows what the camera sees: the player's king reads as seen
// while in view (so its flinch plays headless) and as unseen once far outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "support/TempFolder.h"

namespace {

TEST(VisibilityScenario, HeadlessTheKingIsSeenInViewAndUnseenFarOutsideIt) {
    testsupport::TempFolder tmp;
    for (int level : {1, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::SimOptions o;
        o.level = level;
        o.profile = (tmp.path() / std::to_string(level)).string();
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        game::SimDriver sim(o);
        ASSERT_EQ(sim.boot(), 0) << sim.error();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(sim.frame());
        game::Kingdom* me = game::Me::me() ? game::Me::me()->kingdom.get() : nullptr;
        ASSERT_TRUE(me && me->king);
        game::King& king = *me->king;
        ASSERT_FALSE(king.renderers.empty());
        ASSERT_TRUE(king.renderers.front());
        EXPECT_TRUE(king.renderers.front()->isVisible);

        king.transform().setPosition(king.transform().position() + glm::vec3(0.0f, 500.0f, 0.0f));
        ASSERT_TRUE(sim.frame());
        ASSERT_TRUE(king.renderers.front());
        EXPECT_FALSE(king.renderers.front()->isVisible);
        sim.finish();
    }
}

} // namespace
