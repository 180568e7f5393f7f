// Props scattered over the island, walls assembled from pieces, and the sea around it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/runtime/Random.h"
#include "game/geometry/PolygonHelper.h"
#include "game/level/DynamicWall.h"
#include "game/level/PropPlacer.h"
#include "game/level/Sea.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/SceneObject.h"
#include "game/units/UnitWorld.h"

using namespace unittest;
using game::DynamicWall;
using game::PolygonHelper;
using game::PropPlacer;

namespace {

// An L-shaped island: a bay and a corner that is not convex.
std::vector<glm::vec3> lIsland(float size) {
    return {{0, 0, 0}, {size, 0, 0}, {size, 0, size * 0.4f}, {size * 0.4f, 0, size * 0.4f},
            {size * 0.4f, 0, size}, {0, 0, size}};
}

struct PropWorld {
    std::unique_ptr<UnitWorld> w;
    PropPlacer* placer = nullptr;
    engine::SceneObject* prop = nullptr;

    PropWorld(const std::vector<glm::vec3>& island, float density, glm::vec3 at = {0, 0, 0}, bool withProps = true) {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            prop = u.world.createTemplate("Tree");
            engine::SceneObject* o = u.world.createObject("Props");
            o->transform().setLocalPosition(at);
            placer = o->addComponent<PropPlacer>();
            placer->density = density;
            if (withProps) placer->props = {prop};
            u.neutral->territory->UpdateBounds(island);
        });
    }
    const game::Territory& island() const { return *w->neutral->territory; }
};

float shoreDistance(const glm::vec3& p, const game::Polygon& land) {
    const glm::vec3 q{p.x, 0, p.z};
    return glm::length(q - PolygonHelper::ClosestPoint(q, land));
}

}  // namespace

TEST(PropPlacer, PropsStandInsideTheShoreAndNumberAboutThirtyTimesTheDensity) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> island;
        float density;
    };
    const Case cases[] = {
        {"small square", rect(0, 0, 12, 12), 0.2f},
        {"large L with a bay", lIsland(60), 0.2f},
        {"large L, denser", lIsland(60), 0.5f},
        {"long thin strip", rect(-40, -3, 40, 3), 0.3f},
    };
    constexpr int kRuns = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropWorld pw(c.island, c.density);
        const game::Polygon& land = pw.island().polygon();
        // Every cell's chance is the same, so the expected count is 30 x density times the
        // share of the island that lies more than half a unit inside the shore.
        const float inner = PolygonHelper::Area(*PolygonHelper::Offset(land, -0.5));
        const float expected = 30.0f * c.density * inner / PolygonHelper::Area(land);
        size_t total = 0;
        float nearest = 1e9f;
        for (int run = 0; run < kRuns; ++run) {
            engine::Random::global().setSeed(1000 + run);
            for (const glm::vec3& p : pw.placer->GenerateSpawnPositions()) {
                ++total;
                nearest = std::min(nearest, shoreDistance(p, land));
                EXPECT_TRUE(PolygonHelper::IsInsideOf(p, land));
            }
        }
        EXPECT_GE(nearest, 0.5f - 1e-3f);
        const float mean = float(total) / kRuns;
        EXPECT_NEAR(mean, expected, expected * 0.12f) << "mean " << mean;
    }
}

TEST(PropPlacer, EdgeCasesOfTheGrid) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> island;
        float density;
        int props;  // exact count, whatever the seed
    };
    const Case cases[] = {
        {"less than a unit wide in X", rect(0, 0, 0.9f, 30), 1.0f, 0},
        {"density 0", rect(0, 0, 20, 20), 0.0f, 0},
        // 30 x density covers the island: every cell is tried, and on a 5 x 5 square the
        // cells of the first row and column jitter about the shore, the other 16 are inside.
        {"every cell tried", rect(0, 0, 5, 5), 1.0f, 16},
        {"too thin to shrink", rect(0, 0, 20, 0.8f), 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropWorld pw(c.island, c.density);
        for (int seed : {1, 2, 3}) {
            engine::Random::global().setSeed(seed);
            EXPECT_EQ(pw.placer->GenerateSpawnPositions().size(), size_t(c.props));
        }
    }
}

TEST(PropPlacer, PositionsFollowThePlacersOwnPlace) {
    const glm::vec3 at{100, 0, 50};
    PropWorld moved(rect(0, 0, 5, 5), 1.0f, at);
    const game::Polygon inner = *PolygonHelper::Offset(moved.island().polygon(), -0.5);
    engine::Random::global().setSeed(9);
    const auto positions = moved.placer->GenerateSpawnPositions();
    ASSERT_EQ(positions.size(), 16u);
    for (const glm::vec3& p : positions) EXPECT_TRUE(PolygonHelper::IsInsideOf(p - at, inner));
}

TEST(PropPlacer, StartPlacesTemplatesOnTheIslandAsItsChildren) {
    PropWorld pw(rect(0, 0, 5, 5), 1.0f);  // the placer has started
    // The placer reads the island from the neutral kingdom whatever it was given.
    EXPECT_EQ(pw.placer->area.get(), pw.w->neutral->territory.get());
    const auto& props = pw.placer->transform().children();
    ASSERT_EQ(props.size(), 16u);
    for (const engine::Transform* t : props) {
        EXPECT_EQ(t->object().name().rfind("Tree", 0), 0u);
        const glm::vec3 up = t->rotation() * glm::vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1.0f, 1e-4f);  // turned about Y only
    }

    PropWorld bare(rect(0, 0, 5, 5), 1.0f, {0, 0, 0}, false);
    EXPECT_TRUE(bare.placer->transform().children().empty());
}

namespace {

// A piece one unit deep along Z: a cube under another name.
engine::MeshPtr piece(float depth = 1.0f) {
    engine::MeshPtr m = DynamicWall::Cube();
    for (glm::vec3& v : m->vertices) v.z *= depth;
    m->recalculateBounds();
    return m;
}

struct WallWorld {
    engine::World world;
    DynamicWall* wall = nullptr;
    engine::MeshHolder* holder = nullptr;
    explicit WallWorld(glm::vec3 scale, std::vector<engine::MeshPtr> pieces) {
        engine::World::BuildScope build(world);
        engine::SceneObject* o = world.createObject("Wall");
        o->transform().setLocalScale(scale);
        holder = o->addComponent<engine::MeshHolder>();
        wall = o->addComponent<DynamicWall>();
        wall->selection = std::move(pieces);
        wall->meshFilter = holder;
    }
};

}  // namespace

TEST(DynamicWall, CubeHasTheEightCornersAndTwelveTrianglesInOrder) {
    const engine::MeshPtr cube = DynamicWall::Cube();
    EXPECT_EQ(cube->name, "Cube");
    const std::vector<glm::vec3> corners = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                            {-0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},
                                            {0.5f, -0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f}};
    EXPECT_EQ(cube->vertices, corners);
    const std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2, 2, 3, 4, 2, 4, 5, 1, 2, 5, 1, 5, 6,
                                             0, 7, 4, 0, 4, 3, 5, 4, 7, 5, 7, 6, 0, 6, 7, 0, 1, 6};
    EXPECT_EQ(cube->allIndices(), triangles);
    EXPECT_EQ(cube->triangleCount(), 12u);
    EXPECT_EQ(cube->bounds.min, glm::vec3(-0.5f));
    EXPECT_EQ(cube->bounds.max, glm::vec3(0.5f));
    // Every triangle faces outwards: its normal points away from the centre.
    for (size_t i = 0; i < triangles.size(); i += 3) {
        const glm::vec3 a = corners[triangles[i]], b = corners[triangles[i + 1]], c = corners[triangles[i + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f) << "triangle " << i / 3;
    }
    ASSERT_EQ(cube->normals.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_GT(glm::dot(cube->normals[i], corners[i]), 0.0f);
}

TEST(DynamicWall, PiecesCoverTheWallsLengthUpToTen) {
    struct Case {
        const char* name;
        glm::vec3 scale;
        float depth;  // of every piece
        int pieces;
    };
    const Case cases[] = {
        {"scale 0 along X and Z: an empty wall", {0, 1, 0}, 1, 0},
        {"25 long, pieces 1 deep: the cap", {1, 1, 25}, 1, 10},
        {"3 long, pieces 1 deep", {1, 1, 3}, 1, 3},
        {"5 long, pieces 2 deep: the last one overhangs", {1, 2, 5}, 2, 3},
        {"longer along X", {6, 1, 1}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallWorld w(c.scale, {piece(c.depth)});
        w.world.tick(1.0f / 60.0f);
        ASSERT_TRUE(w.holder->mesh);
        const engine::Mesh& m = *w.holder->mesh;
        EXPECT_EQ(m.name, "Wall");
        EXPECT_EQ(m.vertices.size(), size_t(8 * c.pieces));
        EXPECT_EQ(m.triangleCount(), size_t(12 * c.pieces));
        if (c.pieces == 0 || c.pieces == 10) continue;
        // Laid end to end from one end of the wall: in the world the run is as long as the
        // pieces together, starting at the wall's near end.
        const glm::mat4& toWorld = w.wall->transform().localToWorldMatrix();
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& v : m.vertices) {
            const glm::vec3 p = glm::vec3(toWorld * glm::vec4(v, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const bool alongX = c.scale.x > c.scale.z;
        const float length = alongX ? c.scale.x : c.scale.z;
        EXPECT_NEAR(alongX ? lo.x : lo.z, -length / 2, 1e-4f);
        EXPECT_NEAR(alongX ? hi.x - lo.x : hi.z - lo.z, c.depth * c.pieces, 1e-4f);
        EXPECT_NEAR(alongX ? hi.z - lo.z : hi.x - lo.x, 1.0f, 1e-4f);  // pieces keep their width
    }
}

TEST(DynamicWall, WithoutPiecesOrHolderTheMeshStaysAndResetGivesACube) {
    WallWorld w({1, 1, 4}, {});
    w.holder->setMesh(piece(3));
    const engine::Mesh* before = w.holder->mesh.get();
    w.world.tick(1.0f / 60.0f);
    EXPECT_EQ(w.holder->mesh.get(), before);
    w.wall->Reset();
    EXPECT_EQ(w.holder->mesh->name, "Cube");
    EXPECT_EQ(w.holder->mesh->vertices.size(), 8u);
}

// The sea's picture holds the distance to the shore: zero on the island, rising through the
// bay of an L-shaped island as the shore is left behind, deep and of the deep tint far out;
// the surface reaches out to its extent at sea level and casts no shadow.
TEST(Sea, TheSurfaceDeepensAwayFromTheShoreAndReachesOutToItsExtent) {
    game::Sea* sea = nullptr;
    UnitWorld u([&](UnitWorld& w) {
        sea = w.world.createObject("Environment")->addComponent<game::Sea>();
        sea->reach = 10.0f;
        sea->resolution = 128;
        w.neutral->territory->UpdateBounds(lIsland(30.0f));
    });
    u.frame();
    ASSERT_TRUE(sea->built());
    engine::SceneObject* surface = sea->object().transform().childCount() > 0 ? &sea->object().transform().child(0)->object() : nullptr;
    ASSERT_NE(surface, nullptr);
    const auto* renderer = surface->getComponent<engine::MeshRenderer>();
    const auto* holder = surface->getComponent<engine::MeshHolder>();
    ASSERT_TRUE(renderer && holder && holder->mesh && renderer->material());
    EXPECT_FALSE(renderer->castShadows);
    const engine::Material& m = *renderer->material();
    EXPECT_TRUE(m.water);
    EXPECT_FLOAT_EQ(m.waterReach, 10.0f);
    EXPECT_FLOAT_EQ(surface->transform().position().y, sea->level);
    EXPECT_NEAR(holder->mesh->bounds.size().x, 2.0f * sea->extent, 0.01f);
    EXPECT_NEAR(holder->mesh->bounds.size().z, 2.0f * sea->extent, 0.01f);

    // The picture spans the island (0..30) and 1.2 reaches each side: -12..42.
    const engine::Texture& t = *m.mainTexture;
    ASSERT_EQ(t.width, 128);
    auto texel = [&](float x, float z) {
        const int c = int((x + 12.0f) / 54.0f * 128.0f), r = int((z + 12.0f) / 54.0f * 128.0f);
        return &t.rgba[(size_t(r) * 128u + size_t(c)) * 4u];
    };
    auto shore = [&](float x, float z) {  // the distance the picture holds, in world units
        const float a = texel(x, z)[3] / 255.0f;
        return a * a * 10.0f;
    };
    EXPECT_EQ(texel(5.0f, 5.0f)[3], 0) << "on the island";
    EXPECT_EQ(texel(20.0f, 5.0f)[3], 0) << "on the island's arm";
    // Into the bay from the inner corner (12, 12), away from both arms.
    for (float d : {2.0f, 4.0f, 7.0f}) EXPECT_NEAR(shore(12.0f + d, 24.0f), d, 0.5f) << d;
    EXPECT_NEAR(shore(40.0f, -11.0f), 10.0f, 0.01f) << "far out";
    const uint8_t* far = texel(41.0f, 41.0f);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(far[ch], sea->deep[ch] * 255.0f, 1.0f);
    const uint8_t* near = texel(12.5f, 24.0f);
    EXPECT_NEAR(near[1], sea->shallow[1] * 255.0f, 6.0f) << "pale by the shore";
}
