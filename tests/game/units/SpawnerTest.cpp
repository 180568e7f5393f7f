// Grid sampling and delayed creation of the spawner, and the steady spawner of buildings.
#include <gtest/gtest.h>

#include <cmath>

#include "UnitWorld.h"
#include "engine/render/MeshHolder.h"
#include "engine/runtime/Random.h"
#include "game/geometry/PolygonHelper.h"
#include "game/units/AutoSpawn.h"
#include "game/units/Spawner.h"

using namespace unittest;
using game::PolygonHelper;

namespace {
// The cases keep plain corner points because the checks also read the box from them; this converts
// them only for the calls that need a polygon.
game::Polygon poly(const std::vector<glm::vec3>& points) { return PolygonHelper::ToPolygon(points); }
}

// Spacing is the gap less a fifteenth of the modifier, but at least 0.5, and each side holds as
// many whole spacings as fit. With gap 1 and modifier 3 the spacing is 0.8: 4 / 0.8 gives 5
// columns and 2 / 0.8 = 2.5 gives 2 rows, so 10 points. A side shorter than one spacing gives
// none.
TEST(SpawnerGrid, SpacingMarginsAndCountsFollowTheBoxOfThePolygon) {
    const struct {
        const char* name;
        std::vector<glm::vec3> outline;
        float gap, modifier, probability;
        int count;
        float spacing;
    } cases[] = {
        // 4 x 2 box, spacing 0.5: 8 x 4 points, margins 0.25, all inside.
        {"plain", rect(0, 0, 4, 2), 0.5f, 0.0f, 1.0f, 32, 0.5f},
        // The 0.5 floor holds however large the multiplier.
        {"floor", rect(0, 0, 4, 2), 0.5f, 3.0f, 1.0f, 32, 0.5f},
        // gap 1 narrowed by 3/15: spacing 0.8, 5 x 2 points.
        {"x3 booster", rect(0, 0, 4, 2), 1.0f, 3.0f, 1.0f, 10, 0.8f},
        {"x2 booster", rect(0, 0, 4, 4), 1.0f, 2.0f, 1.0f, 16, 1.0f - 2.0f / 15.0f},
        {"narrower than the spacing in X", rect(0, 0, 0.4f, 4), 0.5f, 0.0f, 1.0f, 0, 0.5f},
        {"narrower than the spacing in Z", rect(0, 0, 4, 0.3f), 0.5f, 0.0f, 1.0f, 0, 0.5f},
        {"probability 0", rect(0, 0, 4, 2), 0.5f, 0.0f, 0.0f, 0, 0.5f},
        {"probability below 0", rect(0, 0, 4, 2), 0.5f, 0.0f, -1.0f, 0, 0.5f},
        {"probability above 1", rect(0, 0, 4, 2), 0.5f, 0.0f, 7.0f, 32, 0.5f},
    };
    for (const auto& c : cases) {
        UnitWorld w;
        auto* s = w.world.createObject("Spawner")->addComponent<game::Spawner>();
        s->gap = c.gap;
        const auto points = s->GenerateSpawnPositions(poly(c.outline), c.modifier, c.probability);
        ASSERT_EQ(static_cast<int>(points.size()), c.count) << c.name;
        // An empty result has no first point to measure from and no margins to compare.
        if (points.empty()) continue;
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        for (const glm::vec3& p : points) {
            EXPECT_EQ(p.y, 0.0f);
            // On the grid: whole steps from the first point.
            const float i = (p.x - points.front().x) / c.spacing, j = (p.z - points.front().z) / c.spacing;
            EXPECT_NEAR(i, std::round(i), 1e-3f) << c.name;
            EXPECT_NEAR(j, std::round(j), 1e-3f) << c.name;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
        // Centred in the box of the outline.
        const float boxX = c.outline[1].x - c.outline[0].x, boxZ = c.outline[2].z - c.outline[1].z;
        // The margins on opposite sides must match. In the x3 booster row, 5 columns at 0.8 span
        // 3.2 of 4 and leave 0.4 on each side; 2 rows span 0.8 of 2 and leave 0.6. Corners 0 to 1
        // run along X and 1 to 2 along Z, the order in which rect() lists them.
        EXPECT_NEAR(minX - c.outline[0].x, c.outline[0].x + boxX - maxX, 1e-3f) << c.name;
        EXPECT_NEAR(minZ - c.outline[0].z, c.outline[0].z + boxZ - maxZ, 1e-3f) << c.name;
    }
}

// The cell limit has to hold by widening the spacing. At 0.5 the wide square alone would need 4000
// x 4000 cells, 16 million, and in the last row the cell count along one side no longer fits an
// int.
TEST(SpawnerGrid, AHugeOutlineGetsACoarserGridNotARunawayArmy) {
    const struct {
        const char* name;
        std::vector<glm::vec3> outline;
        // Zero for the sliver, since a coarse grid may have no point inside so thin a shape. The
        // squares fill their boxes, so at least half of the limit must remain.
        size_t least;  // a coarser grid still covers it
    } cases[] = {
        {"one point far out (a thin sliver)", {{0, 0, 0}, {4, 0, 0}, {-1e6f, 0, 4}}, 0},
        {"a wide square", {{0, 0, 0}, {2000, 0, 0}, {2000, 0, 2000}, {0, 0, 2000}}, game::Spawner::kMaxSpawnCells / 2},
        {"beyond int range", {{0, 0, 0}, {2147483648.0f, 0, 0}, {2147483648.0f, 0, 2147483648.0f}, {0, 0, 2147483648.0f}},
         game::Spawner::kMaxSpawnCells / 2},
    };
    for (const auto& c : cases) {
        UnitWorld w;
        auto* s = w.world.createObject("Spawner")->addComponent<game::Spawner>();
        s->gap = 0.5f;
        // Modifier 3 would narrow the gap further, but the 0.5 floor applies, so these are the
        // densest grids the spawner would ask for.
        const auto points = s->GenerateSpawnPositions(poly(c.outline), 3.0f, 1.0f);
        EXPECT_LE(points.size(), size_t(game::Spawner::kMaxSpawnCells)) << c.name;
        EXPECT_GE(points.size(), c.least) << c.name;
        for (const glm::vec3& p : points) EXPECT_TRUE(PolygonHelper::IsInsideOf(p, poly(c.outline))) << c.name;
    }
}

TEST(SpawnerGrid, EveryCellDrawsBeforeTheInsideTestAndOnlyInsidePointsAreKept) {
    // An L shape: the box has 8 x 8 cells, a quarter of them outside.
    const std::vector<glm::vec3> l = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {2, 0, 2}, {2, 0, 4}, {0, 0, 4}};
    UnitWorld w;
    auto* s = w.world.createObject("Spawner")->addComponent<game::Spawner>();
    engine::Random::global().setSeed(3);
    // The gap stays at its default, which must give a spacing of 0.5 for the 8 x 8 cells. The
    // missing corner is 2 x 2 units, or 16 cells, and 64 - 16 leaves 48.
    const auto kept = s->GenerateSpawnPositions(poly(l), 0, 1);
    EXPECT_EQ(kept.size(), 48u);
    for (const glm::vec3& p : kept) EXPECT_TRUE(PolygonHelper::IsInsideOf(p, poly(l)));
    // 64 draws whatever the outline: the generator is as far on as after 64 values.
    engine::Random::global().setSeed(3);
    // A probability of 0.5 makes the number of kept points depend on the draws, while the number
    // of draws must not change.
    s->GenerateSpawnPositions(poly(l), 0, 0.5f);
    // This is the 65th value after the seed if each cell drew exactly once. A draw skipped for
    // cells outside the shape would shift it, and with it everything random that follows a spawn.
    const float after = engine::Random::global().value();
    engine::Random::global().setSeed(3);
    for (int i = 0; i < 64; ++i) engine::Random::global().value();
    EXPECT_EQ(after, engine::Random::global().value());
}

// A unit template that notes its Setup and joins the kingdom it is given.
struct SpawnerCreation : ::testing::Test {
    std::unique_ptr<UnitWorld> w;
    game::Kingdom* red = nullptr;
    game::Kingdom* blue = nullptr;
    game::Spawner* spawner = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            red = u.addKingdom("Red", false, rect(0, 0, 4, 4));
            blue = u.addKingdom("Blue", false, rect(10, 10, 14, 14));
            engine::SceneObject* unit = u.world.createTemplate("Unit");
            auto* probe = unit->addComponent<Probe>();
            // Makes each created unit join its kingdom's list in Setup, which is what the unit
            // counts in the tests rely on.
            probe->registers = true;
            spawner = u.world.createObject("Spawner")->addComponent<game::Spawner>();
            spawner->spawnUnit = unit;
        });
        spawner->Setup(red);
        // The pointer is set on the template's probe, and the units created from it write to the
        // same log, one entry per Setup. It has to be in place before the first SpawnOn.
        for (auto& ref : spawner->spawnUnit->getComponentsInChildren<Probe>()) ref->log = &log;
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) w->frame();
    }
};

TEST_F(SpawnerCreation, UnitsAppearWithinAFifthOfASecondForTheKingdomOfThatMoment) {
    // At the default gap the 2 x 1 box holds 4 x 2 points, and with probability 1 all 8 are kept.
    spawner->SpawnOn(poly(rect(0, 0, 2, 1)), 0, 1);  // 8 points
    EXPECT_TRUE(log.empty());
    // The kingdom is read when a unit is created, not when it is requested, so all 8 must end up
    // with blue and none with red.
    spawner->Setup(blue);  // the building changed hands before the delay ran out
    // 15 frames, a little more than the longest delay of 0.2 s.
    run(0.25f);
    EXPECT_EQ(log.size(), 8u);
    EXPECT_EQ(blue->units->count(), 8);
    EXPECT_EQ(red->units->count(), 0);
    for (const auto& u : blue->units->units) EXPECT_EQ(u->position().y, 0.0f);
}

TEST_F(SpawnerCreation, AnInactiveSpawnerSchedulesNothingAndDeactivationDropsPendingUnits) {
    // A request made while the spawner is disabled is lost, not held back: enabling it again
    // brings no units.
    spawner->setEnabled(false);
    spawner->SpawnOn(poly(rect(0, 0, 2, 1)), 0, 1);
    spawner->setEnabled(true);
    run(0.25f);
    EXPECT_TRUE(log.empty());
    spawner->SpawnOn(poly(rect(0, 0, 2, 1)), 0, 1);
    // Here the request was accepted and its delays are already running. The units must not appear
    // while the object is inactive, nor after it is active again.
    spawner->object().setActive(false);
    run(0.25f);
    spawner->object().setActive(true);
    run(0.25f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SpawnerCreation, AutoSpawnWavesRunOnlyWhilePlayingOnTheScaledOutline) {
    std::vector<double> waves;
    game::Polygon seen;
    // The observer gets the outline, modifier and probability of each request; the time is kept so
    // that the gaps between waves can be checked.
    spawner->observer = [&](const game::Polygon& p, float g, float q) {
        waves.push_back(w->world.time().time);
        seen = p;
        EXPECT_EQ(g, 0.0f);
        EXPECT_EQ(q, 1.0f);
    };
    game::AutoSpawn* without = nullptr;
    {
        engine::World::BuildScope build(w->world);
        engine::SceneObject* o = w->world.createObject("Area");
        o->transform().setPosition({20, 0, 20});
        // The mesh is a square of side 2 around its own origin, so scale 2 makes it 4 x 4, with an
        // area of 16, centred on the position set above.
        o->transform().setLocalScale({2, 1, 2});
        auto* holder = o->addComponent<engine::MeshHolder>();
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = rect(-1, -1, 1, 1);
        holder->setMesh(mesh);
        auto* a = o->addComponent<game::AutoSpawn>();
        a->meshFilter = holder;
        a->spawner = spawner;
        a->autoSpawnProbability = 1.0f;
        a->autoSpawnDuration = 1.0f;
        // No mesh: never a wave.
        without = w->world.createObject("Empty")->addComponent<game::AutoSpawn>();
        // It shares the spawner and its observer, so a wave from this one would show up in `waves`
        // and upset the spacing checks.
        without->spawner = spawner;
        without->autoSpawnProbability = 1.0f;
    }
    EXPECT_TRUE(without->polygon().empty());
    // Twice the longest wait of 1.5 s, so silence here means that waves are held back and not
    // merely late.
    run(3.0f);
    EXPECT_TRUE(waves.empty()) << "before play";
    const double start = w->world.time().time;
    w->play();
    run(5.0f);
    // With waits of at most 1.5 s, three waves need no more than about 4.5 of the 5 s.
    ASSERT_GE(waves.size(), 3u);
    EXPECT_GE(waves[0] - start, 1.0 - 0.02);
    EXPECT_LE(waves[0] - start, 1.5 + 0.02);
    // Each wait lies between 1 and 1.5 times the duration, so 1.25 plus or minus 0.25, with 0.02
    // more because waves fall on whole frames.
    for (size_t i = 1; i < waves.size(); ++i) EXPECT_NEAR(waves[i] - waves[i - 1], 1.25, 0.27);
    // Scaled by 2 and moved to (20, 20), not rotated.
    EXPECT_NEAR(PolygonHelper::Area(seen), 16.0f, 1e-3f);
    EXPECT_NEAR(PolygonHelper::Center(seen).x, 20.0f, 1e-3f);
    // Ending the level must stop the waves too; the 3 s that follow would otherwise hold at least
    // one more.
    w->level->Fail();
    const size_t n = waves.size();
    run(3.0f);
    EXPECT_EQ(waves.size(), n) << "after the end";
}
