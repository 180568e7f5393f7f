// The core loop on the real starter levels, in-process through the sim driver: a scripted
// walk closes a claim into land and pays for it, a walk across its own start dies, a walk
// across a rival's trail cuts it, and the level ends when the last rival or the player's
// king goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/control/ConstantInput.h"
#include "game/control/Player.h"
#include "game/core/Channel.h"
#include "game/core/MathExtensions.h"
#include "game/flow/Level.h"
#include "game/flow/Loader.h"
#include "game/geometry/Claim.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/progression/Me.h"
#include "game/sim/SimDriver.h"
#include "game/units/Castle.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Kingdoms.h"
#include "support/TempFolder.h"

namespace {

using game::Claim;
using game::Kingdom;
using game::Level;
using game::PolygonHelper;
using game::SimDriver;
using game::Territory;

// "Kingdoms/Blue/Territory": object names alone repeat in every kingdom.
std::string pathOf(const engine::Component* c) {
    // A null component yields "-", so level broadcasts that come without a source can be looked up
    // with from("Level.Finished", "-").
    if (!c) return "-";
    std::string out;
    // Names are put in front while climbing to the root, so "Territory" becomes "Blue/Territory"
    // and then "Kingdoms/Blue/Territory". The empty check keeps a slash off the end.
    for (const engine::SceneObject* o = &c->object(); o; o = o->parent())
        out = o->name() + (out.empty() ? "" : "/" + out);
    return out;
}

// One recorded broadcast. The source is kept as text rather than as a pointer, so an entry can
// still be compared after its component is gone.
struct Event {
    std::string key;
    std::string source;  // pathOf the source
    // Driver frame count at the broadcast, or -1 while sim_ is null, as during the reset in
    // boot().
    int64_t frame;
};

// Runs one SimDriver at a time and logs the broadcasts it causes. Tests call boot() first, which
// fills me and rival, then advance frames and compare the log with the live objects. Both pointers
// belong to the scene of the latest boot.
class CoreLoopScenario : public ::testing::Test {
protected:
    CoreLoopScenario() {
        // In-process observer instead of the trace file: it also sees the claim's path.
        game::Channel::SetObserver([this](const std::string& key, engine::Component* source) {
            // Recorded before anything else in the observer, so the order in the log is the order
            // of the broadcasts, even among those of one frame.
            events.push_back({key, pathOf(source), sim_ ? sim_->framesRun() : -1});
            // The player's claim: a rival may close one of its own meanwhile.
            auto* c = dynamic_cast<Claim*>(source);
            if (c && key == "Claim.End" && me && me->king && c == me->king->claim.get()) {
                // Copied during the broadcast because the claim's path is empty once the claim has
                // ended.
                endedPath = c->path;
                if (Territory* t = landOf(c)) landAtEnd = t->polygon();
            }
            // Runs last, inside the broadcast itself, so a test's hook can read state that changes
            // as soon as the broadcaster carries on.
            if (onBroadcast) onBroadcast(key, source);
        });
    }
    // The observer holds this. A destructor's body runs before the members are destroyed, so
    // nothing broadcast while sim_ is torn down reaches a fixture that is half gone.
    ~CoreLoopScenario() override { game::Channel::SetObserver(nullptr); }

    // Any missing link from claim to owner to kingdom gives null instead of a crash.
    static Territory* landOf(const Claim* c) {
        return c && c->owner && c->owner->kingdom ? c->owner->kingdom->territory.get() : nullptr;
    }

    // Boots level `n` with `script` and runs until the level scene is built.
    void boot(int n, const std::string& script) {
        game::SimOptions o;
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        o.level = n;
        o.script = (tmp / "script.json").string();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the driver boots.
        std::ofstream(o.script) << script;
        // The old driver is destroyed before the new one is built. Assigning over it alone would
        // construct the second while the first still lives.
        sim_.reset();
        sim_ = std::make_unique<SimDriver>(o);
        ASSERT_EQ(sim_->boot(), 0) << sim_->error();
        ASSERT_TRUE(runUntil([] { return Level::current() && game::Me::me() && game::Me::me()->kingdom; }));
        me = game::Me::me()->kingdom.get();
        // No break: where a level has several rivals, the last one in the registry is taken.
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != me) rival = k.get();
        ASSERT_TRUE(me->king && me->king->claim && me->king->player && me->territory);
        ASSERT_TRUE(rival && rival->king && rival->king->claim && rival->territory);
        // Drops what loading broadcast, so counts and positions in a test start from the built
        // level.
        events.clear();
    }
    // The condition is checked before each frame and once more at the end, so a condition that
    // already holds costs no frame, and a limit of 600 allows 600 frames. Conditions may also
    // steer the king, since they run ahead of each frame. A frame that fails gives false.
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
    std::vector<Event> from(const std::string& key, const std::string& source) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.key == key && e.source == source) out.push_back(e);
        return out;
    }
    // Position in `events` of the first broadcast of key by source, or -1.
    long indexOf(const std::string& key, const std::string& source) const {
        // Comparing two of these positions tells which broadcast came first, which the frame
        // number cannot do within one frame.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].key == key && events[i].source == source) return static_cast<long>(i);
        return -1;
    }
    int storedLevel() const {
        return engine::KeyValueStore::global().getInt(game::Loader::defaultLevelStoreKey, 0);
    }

    // Declared before sim_ and therefore destroyed after it, so the folder with the script
    // outlives the driver.
    testsupport::TempFolder tmp;
    std::unique_ptr<SimDriver> sim_;
    Kingdom* me = nullptr;
    Kingdom* rival = nullptr;
    std::vector<Event> events;
    std::vector<glm::vec3> endedPath;
    game::Polygon landAtEnd;
    std::function<void(const std::string&, engine::Component*)> onBroadcast;
};

// Opposite legs last equally long, 1.5 s north and south, 1 s east and west, so the walk draws a
// rectangle and ends near where it began.
constexpr const char* kLoop = R"({"steps": [{"start": true}, {"wait": 0.5},
    {"steer": [0, 1], "seconds": 1.5}, {"steer": [1, 0], "seconds": 1},
    {"steer": [0, -1], "seconds": 1.5}, {"steer": [-1, 0], "seconds": 1}, {"wait": 1}]})";

TEST_F(CoreLoopScenario, AWalkOutAndBackClosesAClaimIntoLandAndPaysItsArea) {
    boot(1, kLoop);
    Territory* land = me->territory.get();
    const std::string claim = pathOf(me->king->claim.get());
    const std::string territory = pathOf(land);
    // A copy, since the land's own polygon is replaced when the claim ends.
    const game::Polygon before = land->polygon();
    const float areaBefore = land->area();
    const int goldBefore = game::Me::me()->gold();
    ASSERT_NEAR(areaBefore, 25.0f, 0.01f);

    ASSERT_TRUE(runUntil([&] { return sim_->scriptDone(); }));
    ASSERT_TRUE(Level::current()->isPlaying());
    const glm::vec3 at = me->king->transform().position();
    ASSERT_EQ(me->king->mode, game::King::Mode::Home) << "the walk ends at home, at " << at.x << "," << at.z;

    const long begin = indexOf("Claim.Begin", claim), end = indexOf("Claim.End", claim);
    const long update = indexOf("Territory.Update", territory);
    ASSERT_GE(begin, 0);
    ASSERT_GT(end, begin);
    // Asserted rather than expected because these positions index the log in the next check.
    ASSERT_GT(update, end);
    EXPECT_EQ(events[update].frame, events[end].frame) << "the land changes within the end call";
    EXPECT_EQ(from("Claim.Begin", claim).size(), 1u);
    EXPECT_EQ(from("Claim.Kill", claim).size(), 0u);
    ASSERT_EQ(from("Territory.Update", territory).size(), 1u);

    // Listeners of "Claim.End" saw the trail on the land as it was.
    ASSERT_GE(endedPath.size(), 20u);
    EXPECT_EQ(landAtEnd, before);
    // The union counts ground shared by trail and land once. With land of 25 and a trail polygon
    // of 14 that overlaps it by 2, the union is 37 and the walk encloses 12.
    const float enclosed = PolygonHelper::Area(PolygonHelper::UnionP(before, PolygonHelper::ToPolygon(endedPath))) - areaBefore;
    const float gain = land->area() - areaBefore;
    EXPECT_GT(enclosed, 10.0f) << "the walk encloses a few metres on a side";
    // The 0.1 closing only fills slits along the seam: it adds hundredths, never takes.
    EXPECT_NEAR(gain, enclosed, 0.1f);
    // Together with the check above this makes the tolerance lopsided: for 12 enclosed, the gain
    // may lie between 11.99 and 12.1.
    EXPECT_GE(gain, enclosed - 0.01f);
    EXPECT_TRUE(PolygonHelper::Contains(land->polygon(), before));
    // The trail's straight runs become the boundary; the closing may move it by a micro unit.
    const auto slack = PolygonHelper::Offset(land->polygon(), 0.001);
    ASSERT_TRUE(slack);
    for (const glm::vec3& p : endedPath) EXPECT_TRUE(PolygonHelper::IsInsideOf(p, *slack)) << p.x << "," << p.z;

    // Pay follows the real gain, including what the closing added, and not the enclosed area
    // worked out above.
    EXPECT_EQ(game::Me::me()->gold(), goldBefore + game::MathExtensions::Round(gain));
    EXPECT_EQ(me->king->mode, game::King::Mode::Home);
    EXPECT_EQ(me->king->claim->state, Claim::State::Ended);
    EXPECT_TRUE(me->king->claim->path.empty());
}

TEST_F(CoreLoopScenario, AWalkAcrossItsOwnFirstSegmentKillsTheClaimAndLeavesTheLand) {
    boot(1, R"({"steps": [{"start": true}, {"wait": 0.5},
        {"steer": [0, 1], "seconds": 1.2}, {"steer": [1, 0], "seconds": 0.8}]})");
    Territory* land = me->territory.get();
    Claim* claim = me->king->claim.get();
    const game::Polygon before = land->polygon();
    const int goldBefore = game::Me::me()->gold();
    size_t pointsAtKill = 0;
    onBroadcast = [&](const std::string& key, engine::Component* source) {
        // Read inside the broadcast, which shows the path as listeners of the kill see it.
        if (key == "Claim.Kill" && source == claim) pointsAtKill = claim->path.size();
    };
    ASSERT_TRUE(runUntil([&] { return sim_->scriptDone(); }));
    // The script stops with the trail still open, which the steering below needs.
    ASSERT_EQ(claim->state, Claim::State::Active);
    ASSERT_GE(claim->path.size(), 3u);

    // Home in on the outer end of the first segment from where the walk stands.
    const glm::vec3 target = glm::mix(claim->path[0], claim->path[1], 0.9f);
    // Takes over from the script's steering, and the condition below rewrites its direction before
    // each frame.
    auto* wish = me->king->player->object().addComponent<game::ConstantInput>();
    me->king->player->input = wish;
    ASSERT_TRUE(runUntil(
        [&] {
            glm::vec3 d = target - me->king->transform().position();
            d.y = 0;
            // Normalizing a vector of almost no length would give NaN, so close to the target the
            // small remainder is used as it is.
            if (glm::length(d) > 1e-3f) d = glm::normalize(d);
            wish->horizontalSpeed = d.x;
            wish->verticalSpeed = d.z;
            return claim->state != Claim::State::Active;
        },
        600));
    EXPECT_EQ(claim->state, Claim::State::Killed);
    EXPECT_EQ(pointsAtKill, 1u) << "the loop back to the first segment left only the new point, off the land";
    EXPECT_EQ(me->king->mode, game::King::Mode::Free);
    // And home again, stopping there.
    const glm::vec3 centre = me->transform().position();
    ASSERT_TRUE(runUntil([&] {
        const glm::vec3 d = glm::normalize(centre - me->king->transform().position());
        wish->horizontalSpeed = d.x;
        wish->verticalSpeed = d.z;
        return me->king->mode == game::King::Mode::Home;
    }));
    // The condition sets a direction even on the call that ends the run. Without this reset the
    // king would keep walking through the next 60 frames.
    wish->horizontalSpeed = wish->verticalSpeed = 0;
    ASSERT_TRUE(frames(60));

    const std::string source = pathOf(claim);
    EXPECT_EQ(claim->state, Claim::State::Killed);
    // Still one begin after the walk home: the killed claim did not reopen on the way.
    EXPECT_EQ(from("Claim.Begin", source).size(), 1u);
    EXPECT_EQ(from("Claim.Kill", source).size(), 1u);
    EXPECT_EQ(from("Claim.End", source).size(), 0u);
    EXPECT_EQ(from("Territory.Update", pathOf(land)).size(), 0u);
    EXPECT_EQ(land->polygon(), before);
    EXPECT_EQ(game::Me::me()->gold(), goldBefore);
    EXPECT_EQ(me->king->mode, game::King::Mode::Home) << "back on its land the king may claim again";
}

TEST_F(CoreLoopScenario, AShortLoopClosedBesideItsOwnWayOutKeepsTheKingdom) {
    // The king steps out of its land's far edge, turns at once and comes back a hand's breadth
    // from where it left: a loop with a neck a few thousandths wide, which once came out of the
    // closing as the kingdom's whole land (a sliver of 0.06) and failed the level.
    boot(1, R"({"steps": [{"start": true}]})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }));
    Territory* land = me->territory.get();
    Claim* claim = me->king->claim.get();
    const float areaBefore = land->area();
    // The extremes start reversed, so the first corner replaces them all. They end as the far
    // edge's z and the land's span in x.
    float cx = 0, top = -1e9f, lo = 1e9f, hi = -1e9f;
    for (const glm::vec3& p : PolygonHelper::FromPolygon(land->polygon())) {
        top = std::max(top, p.z);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    cx = 0.5f * (lo + hi);
    // Offsets from the middle of the far edge. The first point lies 0.079 inside the land, the
    // fourth is the farthest out at 0.983, and the last stops 0.104 short of the edge, leaving
    // End() to close the gap.
    const float shape[][2] = {{0.008f, -0.079f}, {-0.028f, 0.417f}, {-0.102f, 0.703f}, {-0.198f, 0.983f},
                              {-0.202f, 0.668f}, {-0.112f, 0.386f}, {-0.021f, 0.104f}};
    std::vector<glm::vec3> path;
    for (const auto& q : shape) path.push_back({cx + q[0], 0.0f, top + q[1]});
    // Both checks guard the offsets: on land of another shape the path might not start inside and
    // lead out.
    ASSERT_TRUE(PolygonHelper::IsInsideOf(path.front(), land->polygon()));
    ASSERT_FALSE(PolygonHelper::IsInsideOf(path[3], land->polygon()));
    events.clear();

    // The claim is driven directly, as steering could not hit points this exact. The first point
    // is passed twice, here and again by the loop.
    claim->Begin(path.front());
    for (const glm::vec3& p : path) claim->AddPoint(p);
    ASSERT_EQ(claim->state, Claim::State::Active);
    claim->End(*land);
    // Gives the level a chance to react, since a lost kingdom is noticed at the frame after.
    ASSERT_TRUE(frames(2));

    EXPECT_TRUE(me->enabled());
    EXPECT_EQ(from("Kingdom.Destroy", pathOf(me)).size(), 0u);
    EXPECT_TRUE(Level::current()->isPlaying());
    // For land of 25 the result must lie between 24.999 and 25.5: the narrow loop may add a
    // little, and nothing may be lost.
    EXPECT_GE(land->area(), areaBefore - 1e-3f);
    EXPECT_LT(land->area(), areaBefore + 0.5f);
    EXPECT_TRUE(PolygonHelper::IsInsideOf(me->capital->transform().position(), land->polygon()));
}

TEST_F(CoreLoopScenario, RunningAcrossARivalsOpenTrailKillsItAndDoublesTheSpeedFactor) {
    boot(1, R"({"steps": [{"start": true}]})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }));
    // The rival walks west out of its land along z = 6, well past the player's column x = -6.
    game::King* red = rival->king.get();
    auto* redWish = red->player->object().addComponent<game::ConstantInput>();
    red->player->input = redWish;
    redWish->horizontalSpeed = -1;
    // The first level's rival walks slowly: 20 s at most.
    ASSERT_TRUE(runUntil([&] { return red->transform().position().x < -8.5f; }, 1200));
    // Halts the rival outside its land, so its trail stays open across the player's column.
    redWish->horizontalSpeed = 0;
    Claim* redClaim = red->claim.get();
    ASSERT_EQ(redClaim->state, Claim::State::Active);
    ASSERT_GE(redClaim->path.size(), 30u);

    const std::string redSource = pathOf(redClaim);
    game::Player* mover = me->king->player.get();
    // Negative means not cut yet. The hook stores the speed factor, which ends the run below.
    float speedAtKill = -1.0f;
    onBroadcast = [&](const std::string& key, engine::Component* source) {
        if (key == "Claim.Kill" && source == redClaim) speedAtKill = mover->_speedF;
    };
    auto* wish = mover->object().addComponent<game::ConstantInput>();
    mover->input = wish;
    wish->verticalSpeed = 1;  // north across the trail
    ASSERT_TRUE(runUntil([&] { return speedAtKill >= 0.0f; }, 600));
    // A factor of zero would let the doubling check pass without proving anything.
    ASSERT_GT(speedAtKill, 0.0f);
    // The hook reads the factor during the kill broadcast, before it doubles: 1 there must be 2
    // here. The run stops right after the frame of the cut, so no later frame can alter it.
    EXPECT_FLOAT_EQ(mover->_speedF, 2.0f * speedAtKill);
    EXPECT_GT(me->king->transform().position().z, 5.0f) << "cut where the trail lies";
    EXPECT_EQ(redClaim->state, Claim::State::Killed);
    EXPECT_TRUE(redClaim->path.empty());
    EXPECT_EQ(red->mode, game::King::Mode::Free);
    EXPECT_EQ(from("Claim.Kill", redSource).size(), 1u);
    EXPECT_EQ(from("Claim.End", redSource).size(), 0u);
    EXPECT_EQ(me->king->claim->state, Claim::State::Active) << "the cutter's own trail lives on";
    EXPECT_EQ(from("Claim.Kill", pathOf(me->king->claim.get())).size(), 0u);
}

// One way to remove the rival, with the broadcasts it should cause.
struct RivalEnd {
    const char* name;
    std::function<void(Kingdom& rival)> act;
    bool landUpdate;  // the rival's territory broadcasts, after "Kingdom.Destroy"
};

TEST_F(CoreLoopScenario, TheLastRivalGoneWinsTheLevelAtTheNextFrame) {
    const RivalEnd cases[] = {
        {"covered by a subtraction",
         [](Kingdom& r) { r.territory->Subtract(game::Kingdoms::Neutral()->territory->polygon()); }, false},
        {"land emptied", [](Kingdom& r) { r.territory->UpdateBounds(); }, true},
        {"land below one square unit",
         [](Kingdom& r) {
             // A square of 0.8 by 0.8 round the king, 0.64 in area and so under the limit of one.
             const glm::vec3 c = r.king->transform().position();
             const std::vector<glm::vec3> tiny{c + glm::vec3(-0.4f, 0, -0.4f), c + glm::vec3(0.4f, 0, -0.4f),
                                               c + glm::vec3(0.4f, 0, 0.4f), c + glm::vec3(-0.4f, 0, 0.4f)};
             r.territory->UpdateBounds(tiny);
         },
         true},
        {"destroyed", [](Kingdom& r) { r.Destroy(); }, false},
    };
    // Each case boots its own level, because the one before has been won and its driver finished.
    for (const RivalEnd& c : cases) {
        SCOPED_TRACE(c.name);
        boot(1, R"({"steps": [{"start": true}]})");
        ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }));
        Level* level = Level::current();
        // Both paths are taken before the act, while the rival is still in place.
        const std::string kingdom = pathOf(rival), land = pathOf(rival->territory.get());
        events.clear();
        c.act(*rival);

        const long destroyed = indexOf("Kingdom.Destroy", kingdom);
        ASSERT_GE(destroyed, 0);
        EXPECT_EQ(from("Kingdom.Destroy", kingdom).size(), 1u);
        const long update = indexOf("Territory.Update", land);
        // Emptied or shrunken land broadcasts its update after the kingdom falls. In the other two
        // cases the position must be -1, meaning no update at all.
        if (c.landUpdate) {
            EXPECT_GT(update, destroyed);
        } else {
            EXPECT_EQ(update, -1);
        }
        EXPECT_TRUE(level->isPlaying()) << "the registry looks at the next frame";
        // Exactly one frame, which pins down when the win is noticed.
        ASSERT_TRUE(sim_->frame());
        EXPECT_TRUE(level->isFinished());
        EXPECT_EQ(storedLevel(), 2);
        EXPECT_EQ(from("Level.Finished", "-").size(), 1u);
        ASSERT_TRUE(frames(30));
        EXPECT_EQ(sim_->outcome(), "won");
        EXPECT_EQ(sim_->finish(), 0) << sim_->error();
    }
}

TEST_F(CoreLoopScenario, ThePlayersKingsDeathFailsTheLevelForGood) {
    boot(1, R"({"steps": [{"start": true}]})");
    ASSERT_TRUE(runUntil([] { return Level::current()->isPlaying(); }));
    Level* level = Level::current();
    me->king->health(0.0f);
    // No frame has run since the health was set, so the defeat happens within that call.
    EXPECT_TRUE(level->isFailed());
    EXPECT_EQ(storedLevel(), 1);
    // Taking the rival away afterwards leaves one kingdom but does not turn the defeat around.
    rival->Destroy();
    // A win would show at the next frame, so 30 frames leave ample time for the defeat to be
    // overturned wrongly.
    ASSERT_TRUE(frames(30));
    EXPECT_TRUE(level->isFailed());
    EXPECT_FALSE(level->isFinished());
    EXPECT_EQ(storedLevel(), 1);
    EXPECT_EQ(from("Level.Failed", "-").size(), 1u);
    EXPECT_EQ(from("Level.Finished", "-").size(), 0u);
    EXPECT_EQ(sim_->outcome(), "lost");
    EXPECT_EQ(sim_->finish(), 0) << sim_->error();
}

} // namespace
