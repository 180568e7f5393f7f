// The autoplay watch: a king that stays put too long is reported once per spell.
#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "game/sim/StuckWatch.h"
#include "game/units/UnitWorld.h"

namespace {

TEST(StuckWatch, AKingThatStaysPutIsReportedOncePerSpell) {
    game::Kingdom* red = nullptr;
    unittest::UnitWorld w([&](unittest::UnitWorld& u) { red = u.addKingdom("Red", true, unittest::rect(0, 0, 4, 4)); });
    ASSERT_TRUE(red && red->king);
    engine::LogCapture log;
    game::StuckWatch watch;
    watch.Observe(0.0);
    red->king->transform().setPosition({1.0f, 0.0f, 0.0f});  // within reach: still the same spot
    watch.Observe(44.0);
    EXPECT_EQ(watch.stuckCount(), 0);
    watch.Observe(46.0);
    EXPECT_EQ(watch.stuckCount(), 1);
    EXPECT_TRUE(log.contains("[Autoplay] Stuck king: Red at (1.00, 0.00) for 46 s"));
    watch.Observe(200.0);
    EXPECT_EQ(watch.stuckCount(), 1) << "one report per spell";

    red->king->transform().setPosition({3.0f, 0.0f, 0.0f});
    watch.Observe(201.0);
    watch.Observe(240.0);
    EXPECT_EQ(watch.stuckCount(), 1) << "it moved on";
    watch.Observe(246.5);
    EXPECT_EQ(watch.stuckCount(), 2);

    red->Destroy();  // a fallen kingdom's king is nobody's concern
    watch.Observe(1000.0);
    EXPECT_EQ(watch.stuckCount(), 2);
}

} // namespace
