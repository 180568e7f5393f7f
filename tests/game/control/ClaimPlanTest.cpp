// The rivals' planner on its own: the candidate it picks, the cuts it saves, and plans made a
// slice at a time.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/runtime/Random.h"
#include "game/control/ClaimPlan.h"
#include "game/units/KingdomScene.h"

namespace {

using game::ClaimPlan;
using game::Polygon;
using game::PolygonHelper;
using kingtest::rect;

// A circle of `n` corners whose radius wanders by up to `rag` of itself.
Polygon ragged(engine::Random& random, glm::vec3 c, float radius, int n, float rag) {
    std::vector<glm::vec3> ps;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        const float r = radius * (1.0f + rag * (random.value() - 0.5f));
        ps.push_back(c + glm::vec3(std::cos(a) * r, 0.0f, std::sin(a) * r));
    }
    return PolygonHelper::ToPolygon(ps);
}

} // namespace

TEST(ClaimPlanChoice, EnemyBuildingsMultiplyACandidatesScoreByElevenEach) {
    const Polygon west = PolygonHelper::ToPolygon(rect(0, 0, 4, 4));  // 16 square units each
    const Polygon east = PolygonHelper::ToPolygon(rect(10, 0, 14, 4));
    const Polygon small = PolygonHelper::ToPolygon(rect(20, 0, 22, 2));  // 4: never a plan
    struct Case {
        const char* name;
        std::vector<glm::vec3> towers;
        std::optional<Polygon> chosen;
    } cases[] = {
        {"no towers: the last of equals", {}, east},
        {"a tower in the first", {{2, 0, 2}}, west},
        {"a tower on the first's edge", {{0, 0, 2}}, west},
        {"one tower each: the last again", {{2, 0, 2}, {12, 0, 2}}, east},
        {"a tower in the too small one only", {{21, 0, 1}}, east},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClaimPlan::ChooseCandidate({west, std::nullopt, east, small}, c.towers), c.chosen);
    }
    // 16 * 11 beats 170 * 1, while 16 * 11 loses to 180.
    const Polygon big = PolygonHelper::ToPolygon(rect(30, 0, 40, 17));
    const Polygon bigger = PolygonHelper::ToPolygon(rect(30, 0, 40, 18));
    EXPECT_EQ(ClaimPlan::ChooseCandidate({west, big}, {{2, 0, 2}}), west);
    EXPECT_EQ(ClaimPlan::ChooseCandidate({west, bigger}, {{2, 0, 2}}), bigger);
    EXPECT_EQ(ClaimPlan::ChooseCandidate({small, std::nullopt}, {}), std::nullopt);
}

TEST(ClaimPlanChoice, CuttingOnlyThePartsThatCanWinChoosesWhatCuttingEveryPartChooses) {
    // Ragged land, ragged circles round its corners and towers scattered over both, some on
    // the land's own corners (on a cut's edge): the pruned choice must be the full one.
    engine::Random& random = engine::Random::global();
    int cuts = 0, parts = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        random.setSeed(seed);
        const Polygon own = ragged(random, {0, 0, 0}, 6.0f, 30 + seed % 20, 0.6f);
        // Every other part is a whole circle, which the chooser intersects with the island itself.
        const Polygon island = ragged(random, {0, 0, 0}, 11.0f, 40, 0.2f);
        std::vector<std::optional<ClaimPlan::Piece>> part;
        std::vector<std::optional<Polygon>> piece;
        for (const glm::vec3& corner : PolygonHelper::FromPolygon(own)) {
            if (corner.x > 5.5f) {
                part.emplace_back();
                piece.emplace_back();
                continue;
            }
            const Polygon circle = ragged(random, corner, 1.5f + 4.0f * random.value(), 25, 0.3f);
            const bool whole = part.size() % 2 == 0;
            part.push_back(ClaimPlan::Piece{circle, whole});
            piece.push_back(whole ? PolygonHelper::Largest(PolygonHelper::IntersectP(circle, island)) : circle);
        }
        std::vector<glm::vec3> towers;
        for (int i = 0; i < seed % 7; ++i)
            towers.push_back(i % 3 == 0 ? PolygonHelper::FromPolygon(own)[static_cast<size_t>(i)]
                                        : glm::vec3(20.0f * random.value() - 10.0f, 0.0f, 20.0f * random.value() - 10.0f));
        std::vector<std::optional<Polygon>> cut;
        for (const auto& p : piece)
            cut.push_back(p ? PolygonHelper::Largest(PolygonHelper::DifferenceP(*p, own)) : std::nullopt);
        int made = 0;
        EXPECT_EQ(ClaimPlan::ChooseCut(part, island, own, towers, &made), ClaimPlan::ChooseCandidate(cut, towers));
        cuts += made;
        parts += static_cast<int>(part.size());
    }
    EXPECT_LT(cuts, parts / 10) << "most parts are never cut: what the own land covers of a part comes off its bound";
}

TEST(ClaimPlanSlices, APlanMadeASliceAtATimeIsThePlanMadeAtOnce) {
    // A big ragged land near a coast, so that circles cross it, and towers about: the budget
    // may change how many calls a plan takes, never what it gives or what it draws.
    struct Case {
        const char* name;
        int budget;
    } cases[] = {{"one unit a call", 1}, {"a little", 7}, {"a frame's worth", 40}};
    engine::Random& random = engine::Random::global();
    for (int seed = 1; seed <= 6; ++seed) {
        random.setSeed(seed);
        const Polygon own = ragged(random, {0, 0, 0}, 6.0f, 120 + 20 * seed, 0.3f);
        const Polygon island = ragged(random, {3, 0, 0}, 10.0f, 60, 0.2f);
        const std::vector<glm::vec3> towers{{7, 0, 1}, {-2, 0, 8}, {5, 0, -6}};
        const glm::vec3 at{1, 0, 0};
        auto plan = [&](int budget, int* calls, uint32_t* after) {
            engine::Random r(seed);
            ClaimPlan p(own, island, towers, at, 3.0f, {0, 0, 0}, r);
            *after = r.nextBits();  // every draw is made at the start
            *calls = 0;
            while (!p.done()) {
                ++*calls;
                p.Advance(budget);
            }
            return p.path();
        };
        int once = 0;
        uint32_t drawnOnce = 0;
        const auto whole = plan(INT_MAX, &once, &drawnOnce);
        ASSERT_TRUE(whole) << "seed " << seed << ": land all round";
        EXPECT_EQ(once, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            int calls = 0;
            uint32_t drawn = 0;
            EXPECT_EQ(plan(c.budget, &calls, &drawn), whole);
            EXPECT_EQ(drawn, drawnOnce);
            EXPECT_GT(calls, own.size() / 2 / static_cast<size_t>(c.budget)) << "the work is spread";
        }
    }
}

TEST(ClaimPlanSlices, ACircleThatMissesTheIslandFailsThePlanHoweverItIsSliced) {
    // The own land reaches out to sea: a circle round its far corners misses the island.
    const Polygon own = PolygonHelper::ToPolygon(rect(8, 0, 14, 2));
    const Polygon island = PolygonHelper::ToPolygon(rect(-10, -10, 10, 10));
    for (int budget : {1, INT_MAX}) {
        engine::Random r(3);
        ClaimPlan p(own, island, {}, {11, 0, 1}, 1.0f, {0, 0, 0}, r);
        auto run = [&] {
            while (!p.Advance(budget)) {
            }
        };
        EXPECT_THROW(run(), ClaimPlan::Failed) << "budget " << budget;
    }
}
