// Kings walking out of their land and back: claims begin, close, drop loops, cut rivals.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/MathExtensions.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/KingdomScene.h"

namespace {

using game::Claim;
using game::King;
using game::PolygonHelper;
using kingtest::KingdomScene;
using kingtest::rect;
using game::Polygon;

// A bare unit of some side, to be seen.
class Bystander : public game::Unit {
    ENGINE_COMPONENT(Bystander)
};

// These four build the stop conditions for KingdomScene's walk. The limit is captured by value
// because the returned lambda outlives the call that made it.
auto xAbove(float v) {
    return [v](glm::vec3 p) { return p.x > v; };
}
auto xBelow(float v) {
    return [v](glm::vec3 p) { return p.x < v; };
}
auto zAbove(float v) {
    return [v](glm::vec3 p) { return p.z > v; };
}
auto zBelow(float v) {
    return [v](glm::vec3 p) { return p.z < v; };
}

TEST(King, WalkingOutAndBackClosesTheClaimAndTakesTheLandFromOthers) {
    // The rival's land lies across the loop's far corner.
    KingdomScene s(rect(3, 1, 9, 7), {7, 0, 5});
    s.play();
    auto& p = s.player;
    // Areas and the old outline are copied before the walk, since closing the claim changes both
    // lands in place.
    const float before = p.land->area();
    const Polygon oldLand = p.land->polygon();
    const float rivalBefore = s.rival.land->area();

    // The loop runs east past x = 4, north past z = 3, west to x = 0.5 and south until the king is
    // home. Its corner near (4, 3) lies inside the rival's land, which spans 3 to 9 in x and 1 to
    // 7 in z.
    ASSERT_TRUE(s.walk(p, 1, 0, xAbove(4)));
    EXPECT_EQ(p.king->mode, King::Mode::Claiming);
    EXPECT_EQ(p.claim->state, Claim::State::Active);
    EXPECT_FLOAT_EQ(p.mover->speedFactor, 0.75f);
    ASSERT_TRUE(s.walk(p, 0, 1, zAbove(3)));
    ASSERT_TRUE(s.walk(p, -1, 0, xBelow(0.5f)));
    ASSERT_TRUE(s.walk(p, 0, -1, [&](glm::vec3) { return p.king->mode == King::Mode::Home; }));

    std::vector<std::string> claims;
    // Only claim and territory events are kept, so that their order can be compared exactly: the
    // claim ends first, then the player's land grows, then the rival's is cut.
    for (const auto& e : s.events)
        if (e.rfind("Claim.", 0) == 0 || e.rfind("Territory.", 0) == 0) claims.push_back(e);
    EXPECT_EQ(claims, (std::vector<std::string>{"Claim.Begin PlayerClaim", "Claim.End PlayerClaim",
                                                "Territory.Update PlayerLand", "Territory.Update RivalLand"}));
    EXPECT_EQ(p.claim->state, Claim::State::Ended);
    EXPECT_TRUE(p.claim->path.empty());
    EXPECT_FLOAT_EQ(p.mover->speedFactor, 1.0f);

    // The land grows by what the trail encloses, up to the 0.1 closing.
    ASSERT_GE(s.endedPath.size(), 3u);
    // The trail's polygon may overlap the old land, so the expected area is that of their union;
    // adding the two areas would count the overlap twice.
    const float enclosed = PolygonHelper::Area(PolygonHelper::UnionP(oldLand, PolygonHelper::ToPolygon(s.endedPath)));
    EXPECT_NEAR(p.land->area(), enclosed, 0.3f);
    EXPECT_GT(p.land->area(), before + 4.0f);
    EXPECT_LT(s.rival.land->area(), rivalBefore);
    // The rival keeps nothing of the player's enlarged land.
    EXPECT_FALSE(PolygonHelper::IsInsideOf({3.8f, 0, 2.5f}, s.rival.land->polygon()));

    // Land pays one gold per unit of area gained, rounded, on top of the 50 the purse starts with.
    const int gain = game::MathExtensions::Round(p.land->area() - before);
    EXPECT_EQ(s.me->gold(), 50 + gain);
}

TEST(King, CrossingItsOwnTrailDropsTheLoop) {
    // The rival is put far away so that only the player's own trail can affect the claim.
    KingdomScene s(rect(20, 20, 24, 24), {22, 0, 22});
    s.play();
    auto& p = s.player;
    ASSERT_TRUE(s.walk(p, 1, 0, xAbove(6)));
    ASSERT_TRUE(s.walk(p, 0, 1, zAbove(2)));
    ASSERT_TRUE(s.walk(p, -1, 0, xBelow(4)));
    // The furthest z on the trail shows whether the loop is still part of it: above 1.5 with the
    // loop, near 0 once only the way out along z = 0 remains.
    const auto maxZ = [&] {
        float m = -1e9f;
        for (const auto& q : p.claim->path) m = std::max(m, q.z);
        return m;
    };
    ASSERT_GT(maxZ(), 1.5f);
    const size_t before = p.claim->path.size();
    const int bursts = p.claim->burst->playCount();

    // Walking south from about x = 4 crosses the outgoing leg, which ran along z = 0 to x = 6. The
    // king goes on to z = -1 so that the trail also holds points from after the crossing.
    ASSERT_TRUE(s.walk(p, 0, -1, zBelow(-1)));
    EXPECT_EQ(p.claim->state, Claim::State::Active);
    EXPECT_EQ(p.king->mode, King::Mode::Claiming);
    // What is left is the way out plus the walk on from the crossing.
    EXPECT_LT(maxZ(), 0.5f);
    EXPECT_LT(p.claim->path.size(), before);
    // The drawn line must be shortened together with the path, or the dropped loop would remain on
    // screen.
    EXPECT_EQ(p.claim->line->positions, p.claim->path);
    EXPECT_GT(p.claim->burst->playCount(), bursts);
}

TEST(King, RunningAcrossARivalsOpenTrailKillsItAndDoublesTheSpeedFactor) {
    KingdomScene s(rect(6, -2, 10, 2), {8, 0, 0});
    s.play();
    auto& p = s.player;
    auto& r = s.rival;
    // The rival's trail runs north along x = 8 to z = 5 and stays open. The player climbs to z =
    // 3.5 in its own column, so that heading east it meets the trail itself and neither the
    // rival's land nor its king.
    ASSERT_TRUE(s.walk(r, 0, 1, zAbove(5)));
    s.stop(r);
    ASSERT_EQ(r.claim->state, Claim::State::Active);
    ASSERT_TRUE(s.walk(p, 0, 1, zAbove(3.5f)));
    s.stop(p);
    s.run(0.3f);

    p.steer->horizontalSpeed = 1;
    bool cut = false;
    // Stepped by hand because the factor just before the cut is needed. With 0.4 before, the ease
    // gives 0.405 and the cut 0.81. The limit of 600 frames turns a missed trail into a failure
    // instead of an endless loop.
    for (int i = 0; i < 600 && !cut; ++i) {
        const float before = p.mover->_speedF;
        s.frame();
        if (r.claim->state == Claim::State::Killed) {
            cut = true;
            // The frame's ease towards 0.5 comes first, then the cut doubles it.
            EXPECT_NEAR(p.mover->_speedF, 2.0f * (before + (0.5f - before) * 0.05f), 1e-5f);
        }
    }
    ASSERT_TRUE(cut);
    EXPECT_NEAR(p.king->position().x, 8.0f, 0.5f);
    // Losing the claim does not kill the rival king; it is out of its land with no trail, which is
    // the Free mode.
    EXPECT_EQ(r.king->mode, King::Mode::Free);
    EXPECT_TRUE(r.claim->path.empty());
    EXPECT_EQ(s.eventsWith("Claim.Kill"), (std::vector<std::string>{"Claim.Kill RivalClaim"}));
    // The cutter goes on with its own claim.
    EXPECT_EQ(p.claim->state, Claim::State::Active);
}

TEST(King, SlidingOffAlongTheBorderBeginsTheClaimOnTheLand) {
    // A long strip left nearly along its east edge: there is no land behind the king when
    // it is out, and a claim begun behind it would die at once.
    KingdomScene s(rect(10, -10, 14, 10), {12, 0, -8});
    s.play();
    auto& r = s.rival;
    // Placed 0.1 inside the east edge at x = 14. The walk below drifts 0.04 east for each unit
    // north, so the king crosses that edge after about 2.5 units, near z = -7 and far from the
    // north edge at 10.
    r.body->setPosition({13.9f, r.king->position().y, -9.5f});
    s.run(0.3f);
    ASSERT_EQ(r.king->mode, King::Mode::Home);
    ASSERT_TRUE(s.walk(r, 0.04f, 1, [&](glm::vec3) { return r.king->mode != King::Mode::Home; }, 5.0f));
    EXPECT_EQ(r.king->mode, King::Mode::Claiming);
    EXPECT_EQ(r.claim->state, Claim::State::Active) << "the claim lives on";
    ASSERT_FALSE(r.claim->path.empty());
    // The first point has to lie on the king's own land even though the ground straight behind it
    // is outside.
    EXPECT_TRUE(PolygonHelper::IsInsideOf(r.claim->path.front(), r.land->polygon()));
    EXPECT_TRUE(s.eventsWith("Claim.Kill").empty());
}

TEST(King, FreeKingComingHomeEndsNothingAndLeavingAgainBeginsAfresh) {
    KingdomScene s(rect(20, 20, 24, 24), {22, 0, 22});
    s.play();
    auto& p = s.player;
    ASSERT_TRUE(s.walk(p, 1, 0, xAbove(3)));
    // Killing the claim directly sets the king free without needing a rival to cross the trail.
    p.claim->Kill(false);
    ASSERT_EQ(p.king->mode, King::Mode::Free);
    ASSERT_TRUE(s.walk(p, -1, 0, [&](glm::vec3) { return p.king->mode == King::Mode::Home; }));
    EXPECT_TRUE(s.eventsWith("Claim.End").empty());
    EXPECT_FLOAT_EQ(p.mover->speedFactor, 1.0f);
    ASSERT_TRUE(s.walk(p, 1, 0, xAbove(3)));
    // One beginning from before the kill and one from leaving again; coming home while free added
    // neither an end nor a new claim.
    EXPECT_EQ(s.eventsWith("Claim.Begin").size(), 2u);
}

// Runs the same death for both sides: the level fails for the player's king and plays on for the
// rival's.
TEST(King, DeathFailsTheLevelOnlyForThePlayersKing) {
    for (bool players : {true, false}) {
        SCOPED_TRACE(players ? "player's king" : "rival king");
        KingdomScene s;
        s.play();
        auto& side = players ? s.player : s.rival;
        King* king = side.king;
        king->health(0.0f);
        EXPECT_FALSE(king->enabled());
        EXPECT_EQ(s.level->isFailed(), players);
        EXPECT_EQ(s.level->isPlaying(), !players);
        king->Destroy();  // a second death changes nothing
        s.frame();
        // The kingdom's reference must be empty after the frame, so code that reaches the king
        // through its kingdom has to expect none.
        EXPECT_FALSE(side.kingdom->king);
        // The kingdom itself lives on.
        EXPECT_TRUE(side.kingdom->enabled());
    }
}

TEST(King, RegeneratesFasterAtHomeAndNeverAboveMaximum) {
    KingdomScene s(rect(20, 20, 24, 24), {22, 0, 22});
    auto* king = s.player.king;
    king->maxHealth = 10.0f;
    king->health(4.0f);
    s.run(0.5f);
    // From 4 to 8 in half a second is 8 health per second at home. Another full second would lead
    // to 16, so the next check shows the stop at the maximum of 10.
    EXPECT_NEAR(king->health(), 8.0f, 0.2f);
    s.run(1.0f);
    EXPECT_FLOAT_EQ(king->health(), 10.0f);
}

TEST(King, SeesTheNearestEnemyUnitAndNothingWhenAlone) {
    KingdomScene s(rect(20, 20, 24, 24), {22, 0, 22});
    auto* king = s.player.king;
    EXPECT_FALSE(king->target);

    // Two enemy units in reach on the "Unit" layer: the nearer one is the target.
    auto enemyAt = [&](glm::vec3 at) {
        auto* o = s.world.createObject("Enemy");
        o->setLayer(KingdomScene::kUnit);
        o->transform().setPosition(at);
        o->addComponent<engine::SphereCollider>()->radius = 0.3f;
        auto* u = o->addComponent<Bystander>();
        u->kingdom = s.rival.kingdom;
        return u;
    };
    // The farther enemy is made first, so picking the first one found would fail. Once the nearer
    // one is destroyed, the king has to turn to this one by itself.
    auto* far = enemyAt({3.0f, 0.3f, 0.0f});
    auto* near = enemyAt({0.0f, 0.3f, 1.5f});
    s.run(0.1f);
    EXPECT_EQ(king->target.get(), near);
    s.world.destroy(&near->object());
    s.run(0.1f);
    EXPECT_EQ(king->target.get(), far);
}

} // namespace
