// The claim's own rules, driven point by point: loops, cuts, short trails, lost starts.
#include <gtest/gtest.h>

#include <vector>

#include "game/units/Holdable.h"
#include "game/units/KingdomScene.h"

namespace {

using game::Claim;
using game::King;
using kingtest::KingdomScene;
using kingtest::Side;
using kingtest::rect;
using V = glm::vec3;

// Counts its releases, which lets the tests tell a claim that dies and costs the king his booster
// from one that ends and lets him keep it.
class FakeBooster : public game::Holdable {
    ENGINE_COMPONENT(FakeBooster)
public:
    int releases = 0;
    int multiplier() const override { return 2; }
    bool isMultiplier() const override { return true; }
    bool OnPickUp() override { return true; }
    void OnRelease() override { ++releases; }
};

// Nobody walks: the scene is never ticked after it settles, so only the test moves points.
struct ClaimScene : KingdomScene {
    ClaimScene() : KingdomScene(rect(10, -2, 14, 2), {12, 0, 0}) {
        booster = world.createObject("Booster")->addComponent<FakeBooster>();
        player.king->booster = booster;
    }
    // Puts the king in Claiming by hand and lays the trail without moving him, so no movement cuts
    // are tested. The first point goes to both Begin and AddPoint, yet the path holds it once. The
    // list must not be empty, as front() is read.
    void draw(Side& s, const std::vector<V>& points) {
        s.king->mode = King::Mode::Claiming;
        s.claim->Begin(points.front());
        for (const V& p : points) s.claim->AddPoint(p);
    }
    // Moves a king from `from` to `to` with a claim position update at each end.
    void move(Side& s, V from, V to) {
        // The first update leaves lastPos at `from`, so the second one tests exactly the straight
        // step from `from` to `to`.
        s.king->transform().setPosition(from);
        s.claim->PositionUpdate(from);
        s.king->transform().setPosition(to);
        s.claim->PositionUpdate(to);
    }
    FakeBooster* booster = nullptr;
};

struct LoopCase {
    const char* name;
    std::vector<V> trail;  // the first point lies on the player's land
    V next;
    std::vector<V> expected;
};

// In the second case the new segment runs from z -1 to 0.5 at x = 5.5 and crosses p3-p4, which is
// segment 3 counting from 0. The points before index 3 stay, p3 goes with the loop, and the new
// point follows p2. In the first case the new segment meets the previous one only at their shared
// point p2, which is not a loop. The drawn line must match the path after either outcome.
TEST(Claim, ANewPointCutsOffTheLoopItCloses) {
    const V p0{1.5f, 0, 0}, p1{3, 0, 0}, p2{4, 0, 0}, p3{5, 0, 0}, p4{6, 0, 0}, p5{7, 0, 0};
    const LoopCase cases[] = {
        {"only the newest segment touched", {p0, p1, p2}, {3.5f, 0, -1}, {p0, p1, p2, {3.5f, 0, -1}}},
        {"segment 3 of ten crossed",
         {p0, p1, p2, p3, p4, p5, {7, 0, -2}, {6, 0, -2}, {5.5f, 0, -2}, {5.5f, 0, -1}},
         {5.5f, 0, 0.5f},
         {p0, p1, p2, {5.5f, 0, 0.5f}}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClaimScene s;
        s.draw(s.player, c.trail);
        s.player.claim->AddPoint(c.next);
        EXPECT_EQ(s.player.claim->state, Claim::State::Active);
        EXPECT_EQ(s.player.claim->path, c.expected);
        EXPECT_EQ(s.player.claim->line->positions, c.expected);
    }
}

// The new segment crosses p0-p1 at x = 2.5. That is segment 0, and keeping only the points before
// it would leave no start on the land, so the whole claim dies.
TEST(Claim, CrossingTheFirstSegmentKillsTheClaimAndLosesTheBooster) {
    ClaimScene s;
    s.draw(s.player, {{1.5f, 0, 0}, {3, 0, 0}, {3, 0, -1}, {2.5f, 0, -1}});
    s.player.claim->AddPoint({2.5f, 0, 0.5f});
    EXPECT_EQ(s.player.claim->state, Claim::State::Killed);
    EXPECT_TRUE(s.player.claim->path.empty());
    EXPECT_TRUE(s.player.claim->line->positions.empty());
    EXPECT_EQ(s.player.king->mode, King::Mode::Free);
    EXPECT_EQ(s.booster->releases, 1);
    EXPECT_FALSE(s.player.king->booster);
    EXPECT_EQ(s.eventsWith("Claim.Kill"), (std::vector<std::string>{"Claim.Kill PlayerClaim"}));
}

// Two points enclose no area, so the land must stay as it was. This ending reports Claim.Kill and
// not Claim.End, but unlike a crossing it does not cost the booster.
TEST(Claim, EndingWithTwoPointsKillsButKeepsTheBooster) {
    ClaimScene s;
    const float area = s.player.land->area();
    s.draw(s.player, {{1.5f, 0, 0}, {3, 0, 0}});
    s.player.claim->End(*s.player.land);
    EXPECT_EQ(s.player.claim->state, Claim::State::Killed);
    EXPECT_EQ(s.player.king->mode, King::Mode::Free);
    EXPECT_EQ(s.booster->releases, 0);
    EXPECT_FLOAT_EQ(s.player.land->area(), area);
    EXPECT_TRUE(s.eventsWith("Claim.End").empty());
    EXPECT_EQ(s.eventsWith("Claim.Kill").size(), 1u);
}

// Losing the ground under the start does not kill the claim at once: it stays Active through the
// rival's End, and the check comes with the next AddPoint. The assertion on the polygon confirms
// that the start really was lost before that is tested.
TEST(Claim, AClaimWhoseStartIsTakenByAnEnemyClaimDiesAtItsNextPoint) {
    ClaimScene s;
    s.draw(s.player, {{1.8f, 0, 0}, {2.6f, 0, 0}});
    ASSERT_EQ(s.player.claim->state, Claim::State::Active);
    // The rival's trail runs from its land into the player's and back around the start.
    s.draw(s.rival, {{10.5f, 0, -1}, {1, 0, -1}, {1, 0, 1}, {10.5f, 0, 1}});
    s.rival.claim->End(*s.rival.land);
    ASSERT_FALSE(game::PolygonHelper::IsInsideOf({1.8f, 0, 0}, s.player.land->polygon()));
    EXPECT_EQ(s.player.claim->state, Claim::State::Active);

    s.player.claim->AddPoint({3, 0, 0.5f});
    EXPECT_EQ(s.player.claim->state, Claim::State::Killed);
    EXPECT_EQ(s.booster->releases, 1);
}

// The player steps from `from` to `to` past the rival's trail, and victimMode is the rival's mode
// at that moment.
struct CutCase {
    const char* name;
    King::Mode victimMode;
    V from, to;
    bool cut;
};

// At z = 1 the step crosses x = 11 on the segment from z 0 to 3 and cuts it. At z = 4.5 it meets
// the newest segment, which is spared, and a step ending at x = 10.5 never reaches the trail.
// lastPos moves on whether or not anything was cut.
TEST(Claim, MovingAcrossAnotherKingsOlderSegmentsCutsThem) {
    // The rival's trail runs up x = 11 from its land: segments z 0..3, 3..4 and 4..5 (newest).
    const CutCase cases[] = {
        {"older segment", King::Mode::Claiming, {10, 0, 1}, {12, 0, 1}, true},
        {"newest segment", King::Mode::Claiming, {10, 0, 4.5f}, {12, 0, 4.5f}, false},
        {"victim at home", King::Mode::Home, {10, 0, 1}, {12, 0, 1}, false},
        {"missing it", King::Mode::Claiming, {10, 0, 1}, {10.5f, 0, 1}, false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClaimScene s;
        s.draw(s.rival, {{11, 0, 0}, {11, 0, 3}, {11, 0, 4}, {11, 0, 5}});
        // Set after draw(), which has just put the rival in Claiming.
        s.rival.king->mode = c.victimMode;
        // Starts below 1 so that the reset to full speed after a cut shows.
        s.player.mover->_speedF = 0.5f;
        s.move(s.player, c.from, c.to);
        EXPECT_EQ(s.rival.claim->state, c.cut ? Claim::State::Killed : Claim::State::Active);
        EXPECT_FLOAT_EQ(s.player.mover->_speedF, c.cut ? 1.0f : 0.5f);
        EXPECT_EQ(s.player.claim->lastPos, c.to);
    }
}

// The player crosses the rival's z = 1 segment at x = 5, and the rival crosses the player's z = 0
// segment at x = 2. The player's update runs first and kills the rival's claim, yet the rival's
// own update must still cut. The outcome therefore does not depend on which king is updated first.
TEST(Claim, KingsCrossingEachOthersTrailsInOneFrameBothLoseTheirClaims) {
    ClaimScene s;
    s.draw(s.player, {{1.5f, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}});
    s.draw(s.rival, {{11, 0, 1}, {3, 0, 1}, {3, 0, 2}, {3, 0, 3}});
    s.player.mover->_speedF = 0.5f;
    s.rival.mover->_speedF = 0.5f;
    // Both kings stand by the other's trail, then step across it.
    s.player.king->transform().setPosition({5, 0, 0.5f});
    s.rival.king->transform().setPosition({2, 0, -0.5f});
    s.player.claim->PositionUpdate({5, 0, 0.5f});
    s.rival.claim->PositionUpdate({2, 0, -0.5f});
    s.player.king->transform().setPosition({5, 0, 1.2f});
    s.rival.king->transform().setPosition({2, 0, 0.3f});
    s.player.claim->PositionUpdate({5, 0, 1.2f});
    s.rival.claim->PositionUpdate({2, 0, 0.3f});
    EXPECT_EQ(s.player.claim->state, Claim::State::Killed);
    EXPECT_EQ(s.rival.claim->state, Claim::State::Killed);
    EXPECT_FLOAT_EQ(s.player.mover->_speedF, 1.0f);
    EXPECT_FLOAT_EQ(s.rival.mover->_speedF, 1.0f);
}

// The step crosses the king's own oldest segment at (3, 0, 0), where another king would cut it.
// Loops in one's own trail are handled by AddPoint, not by movement.
TEST(Claim, OwnTrailIsNeverCutByItsKingsMovement) {
    ClaimScene s;
    s.draw(s.player, {{1.5f, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}});
    s.move(s.player, {3, 0, -1}, {3, 0, 1});
    EXPECT_EQ(s.player.claim->state, Claim::State::Active);
}

// Four points at a gap of 0.25 give 1.0, although the points drawn here span 3.5 units: the real
// distances are not measured.
TEST(Claim, LengthIsTheGapTimesThePoints) {
    ClaimScene s;
    s.player.claim->pointGap = 0.25f;
    s.draw(s.player, {{1.5f, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    EXPECT_FLOAT_EQ(s.player.claim->Length(), 1.0f);
}

// Five points give 5 * 4 = 20 to 5 * 6 = 30 particles, and the emitting mesh has one vertex for
// each point of the trail.
TEST(Claim, BurstsEmitFourToSixParticlesPerPoint) {
    ClaimScene s;
    s.draw(s.player, {{1.5f, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    s.player.claim->Kill(false);
    const auto* burst = s.player.claim->burst.get();
    EXPECT_EQ(burst->playCount(), 1);
    EXPECT_EQ(burst->bursts.front().minCount, 20);
    EXPECT_EQ(burst->bursts.front().maxCount, 30);
    ASSERT_TRUE(burst->shapeMesh);
    EXPECT_EQ(burst->shapeMesh->vertices.size(), 5u);
}

TEST(Claim, DestroyingTheOwnersKingdomDestroysTheClaim) {
    ClaimScene s;
    // References are used because they read false once their object is gone, which a plain pointer
    // could not show. They are checked after a frame has run.
    const engine::Ref<Claim> rivals = s.rival.claim, players = s.player.claim;
    s.rival.kingdom->Destroy();
    s.frame();
    EXPECT_FALSE(rivals);
    EXPECT_TRUE(players);
}

} // namespace
