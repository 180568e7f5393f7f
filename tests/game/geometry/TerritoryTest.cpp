#include <algorithm>

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/geometry/PolygonHelper.h"
#include "game/geometry/Territory.h"
#include "game/geometry/WallBuilder.h"
#include "game/units/UnitWorld.h"

using namespace unittest;
using game::PolygonHelper;
using game::Polygon;

namespace {

// Red holds [0,4] x [0,4] and has a king; the neutral island is [-30,30]^2.
struct TerritoryFixture : ::testing::Test {
    game::Kingdom* red = nullptr;
    game::Territory* land = nullptr;
    game::Spawner* spawner = nullptr;
    std::unique_ptr<UnitWorld> w;
    struct Request {
        Polygon polygon;
        float gapModifier;
        float probability;
    };
    std::vector<Request> requests;  // every SpawnOn call

    void build(const std::vector<glm::vec3>& outline = rect(0, 0, 4, 4),
               const std::function<void(UnitWorld&)>& more = {}) {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            red = u.addKingdom("Red", true, outline);
            if (more) more(u);
        });
        land = red->territory.get();
        spawner = land->spawner.get();
        spawner->observer = [this](const Polygon& p, float g, float q) { requests.push_back({p, g, q}); };
        w->neutral->territory->UpdateBounds(rect(-30, -30, 30, 30));
        w->events.clear();
    }
    void SetUp() override { build(); }

    float maxX() const {
        float m = -1e9f;
        for (const glm::vec3& p : PolygonHelper::FromPolygon(land->polygon())) m = std::max(m, p.x);
        return m;
    }
};

}  // namespace

TEST_F(TerritoryFixture, KeepsPolygonRingAndAreaTogether) {
    EXPECT_NEAR(land->area(), 16.0f, 1e-4);
    ASSERT_TRUE(land->bounds());
    // The polygon starts with the ring's current element, the outline's last point.
    EXPECT_EQ(land->polygon().front(), PolygonHelper::Point({0, 0, 4}));
    EXPECT_EQ(static_cast<int>(land->polygon().size()), land->bounds()->length());

    land->UpdateBounds();
    EXPECT_TRUE(land->polygon().empty());
    EXPECT_FALSE(land->bounds());
    EXPECT_EQ(land->area(), 0.0f);
}

struct JoinCase {
    const char* name;
    std::vector<glm::vec3> path;
    float area;
};

TEST_F(TerritoryFixture, JoinGrowsByTheEnclosedLandWithSlitsClosed) {
    const JoinCase cases[] = {
        {"inside", rect(1, 1, 3, 3), 16.0f},
        {"beside", rect(3, 0, 6, 4), 24.0f},
        // A 0.15 slit, 3 deep, between the old land and the new: closed by the 0.1 closing.
        {"slit", {{3, 0, 0}, {6, 0, 0}, {6, 0, 4}, {4.15f, 0, 4}, {4.15f, 0, 1}, {3, 0, 1}}, 24.0f},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        land->UpdateBounds(rect(0, 0, 4, 4));
        w->events.clear();
        land->Join(c.path, 0.0f);
        EXPECT_NEAR(land->area(), c.area, 0.02f);
        EXPECT_EQ(w->with("broadcast Territory.Update"), (std::vector<std::string>{"broadcast Territory.Update Red Land"}));
    }
}

TEST_F(TerritoryFixture, JoiningANarrowLoopNeverLeavesTheLandItGrewFrom) {
    // A short walk out of the top edge and back beside its own way out: a loop whose neck at
    // the edge is a few thousandths wide. The closing parts the loop from the land at the
    // neck, and the land must be what is kept, not the loop (which left a sliver of 0.06 and
    // destroyed the kingdom).
    const float shape[][2] = {{0.008f, -0.079f}, {-0.028f, 0.417f}, {-0.102f, 0.703f}, {-0.198f, 0.983f},
                              {-0.202f, 0.668f}, {-0.112f, 0.386f}, {-0.021f, 0.104f}};
    for (float size : {0.8f, 1.0f, 1.2f, 2.0f}) {
        SCOPED_TRACE(size);
        std::vector<glm::vec3> path;
        for (const auto& q : shape) path.push_back({2.0f + q[0] * size, 0.0f, 4.0f + q[1] * size});
        land->UpdateBounds(rect(0, 0, 4, 4));
        land->Join(path, 2.0f);
        EXPECT_TRUE(red->enabled());
        EXPECT_GE(land->area(), 16.0f - 1e-3f);
        EXPECT_LT(land->area(), 16.5f);
        EXPECT_TRUE(PolygonHelper::IsInsideOf({1, 0, 1}, land->polygon()));
    }
}

TEST_F(TerritoryFixture, JoinEnlistsOnTheLargerGainedPieceOnly) {
    // Across the land: 1 square unit gained on the left, 2 on the right.
    land->Join(rect(-1, 1, 6, 2), 2.0f);
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_NEAR(PolygonHelper::Area(r.polygon), 2.0f, 0.02f);
    EXPECT_GT(PolygonHelper::Center(r.polygon).x, 4.0f);
    EXPECT_EQ(r.gapModifier, 2.0f);
    EXPECT_EQ(r.probability, 1.0f);
}

TEST_F(TerritoryFixture, JoinOnEmptyLandTakesThePathAsItIsAndEnlistsNobody) {
    land->UpdateBounds();  // destroys Red (it has a king), which leaves its land empty
    land->Join(rect(0, 0, 2, 2), 0.0f);
    EXPECT_NEAR(land->area(), 4.0f, 1e-4);
    EXPECT_TRUE(requests.empty());
}

TEST_F(TerritoryFixture, SubtractCoveringEveryVertexDestroysWithoutRebuilding) {
    const engine::MeshPtr surface = land->meshBuilder->meshFilter->mesh;
    land->Subtract(PolygonHelper::ToPolygon(rect(-1, -1, 5, 5)));

    EXPECT_EQ(w->with("broadcast"), (std::vector<std::string>{"broadcast Kingdom.Destroy Red"}));
    EXPECT_FALSE(red->enabled());
    EXPECT_EQ(land->meshBuilder->meshFilter->mesh, surface);
    EXPECT_NEAR(land->area(), 16.0f, 1e-4);
}

TEST_F(TerritoryFixture, SubtractCoveringTheNeutralIslandEmptiesIt) {
    game::Territory* island = w->neutral->territory.get();
    island->Subtract(PolygonHelper::ToPolygon(rect(-40, -40, 40, 40)));
    EXPECT_EQ(w->with("broadcast"), (std::vector<std::string>{"broadcast Territory.Update Neutral Land"}));
    EXPECT_FALSE(island->bounds());
    EXPECT_EQ(island->area(), 0.0f);
    EXPECT_TRUE(w->neutral->enabled());
}

struct SubtractCase {
    const char* name;
    std::vector<glm::vec3> diff;
    float area;  // of what is left
    float maxX;  // right end of what is left
};

TEST_F(TerritoryFixture, SubtractKeepsTheLargestPieceAndLooksAtVerticesOnly) {
    // A dumbbell: the big square, a waist 0.4 wide, a small square.
    const std::vector<glm::vec3> dumbbell = {{0, 0, 0}, {4, 0, 0}, {4, 0, 1.8f}, {6, 0, 1.8f}, {6, 0, 0}, {8, 0, 0},
                                             {8, 0, 2},  {6, 0, 2},  {6, 0, 2.2f}, {4, 0, 2.2f}, {4, 0, 4}, {0, 0, 4}};
    const SubtractCase cases[] = {
        // A diamond with a corner in the waist cuts it through.
        {"waist cut", {{5, 0, 1}, {5.6f, 0, 2}, {5, 0, 3}, {4.4f, 0, 2}}, 16.184f, 4.52f},
        // Crosses the waist, but no corner lies on the land: nothing happens.
        {"edges only", rect(4.5f, -1, 5.5f, 5), 20.8f, 8.0f},
        {"outside", rect(20, 20, 21, 21), 20.8f, 8.0f},
    };
    for (const SubtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        land->UpdateBounds(dumbbell);
        land->Subtract(PolygonHelper::ToPolygon(c.diff));
        EXPECT_NEAR(land->area(), c.area, 0.02f);
        EXPECT_NEAR(maxX(), c.maxX, 0.02f);
        EXPECT_TRUE(red->enabled());
    }
}

TEST_F(TerritoryFixture, LandBelowOneSquareUnitDestroysTheKingdomBeforeTheUpdate) {
    // Leaves a strip 4 x 0.225 = 0.9; the corner at (2, 0.225) lies on the land.
    land->Subtract(PolygonHelper::ToPolygon(
        std::vector<glm::vec3>{{-1, 0, 0.225f}, {2, 0, 0.225f}, {5, 0, 0.225f}, {5, 0, 5}, {-1, 0, 5}}));
    EXPECT_NEAR(land->area(), 0.9f, 0.01f);
    EXPECT_EQ(w->with("broadcast"), (std::vector<std::string>{"broadcast Kingdom.Destroy Red",
                                                              "broadcast Territory.Update Red Land"}));
    EXPECT_FALSE(red->enabled());
}

TEST_F(TerritoryFixture, WallsStandOutsideTheLandAndRenderersGetTheAreaMaterial) {
    engine::MeshCollider* wallMesh = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    build(rect(0, 0, 4, 4), [&](UnitWorld& u) {
        engine::SceneObject* o = u.world.createObject("Walls");
        wallMesh = o->addComponent<engine::MeshCollider>();
        auto* walls = o->addComponent<game::WallBuilder>();
        walls->walls = wallMesh;
        red->territory->wallBuilder = walls;
        renderer = u.world.createObject("Slab", &red->territory->object())->addComponent<engine::MeshRenderer>();
        red->territory->renderers.emplace_back(renderer);
    });
    EXPECT_EQ(renderer->material(), red->Area());
    ASSERT_TRUE(wallMesh->mesh());
    float lo = 1e9f, hi = -1e9f;
    for (const glm::vec3& v : wallMesh->mesh()->vertices) {
        lo = std::min({lo, v.x, v.z});
        hi = std::max({hi, v.x, v.z});
    }
    EXPECT_NEAR(lo, -0.12f, 1e-4);
    EXPECT_NEAR(hi, 4.12f, 1e-4);
}

TEST_F(TerritoryFixture, AutoSpawnsOnlyWhilePlayingEveryFiveToFivePointTwoSeconds) {
    land->autoSpawnProbability = 0.5f;
    land->autoSpawnDuration = 5.0f;
    for (int i = 0; i < 600; ++i) w->frame();
    EXPECT_TRUE(requests.empty());  // start screen

    w->play();
    std::vector<int> at;
    for (int f = 0; f < 60 * 16; ++f) {
        const size_t before = requests.size();
        w->frame();
        if (requests.size() != before) at.push_back(f);
    }
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], 0);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 300);
        EXPECT_LE(at[i] - at[i - 1], 313);
    }
    const auto& r = requests.front();
    EXPECT_EQ(r.polygon, land->polygon());
    EXPECT_EQ(r.gapModifier, 0.0f);
    EXPECT_EQ(r.probability, 0.5f);

    w->level->Fail();
    const size_t n = requests.size();
    for (int i = 0; i < 600; ++i) w->frame();
    EXPECT_EQ(requests.size(), n);
}

TEST_F(TerritoryFixture, NoAutoSpawnWithProbabilityZero) {
    w->play();
    for (int i = 0; i < 600; ++i) w->frame();
    EXPECT_TRUE(requests.empty());
}
