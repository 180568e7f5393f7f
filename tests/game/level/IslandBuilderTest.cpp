/*
 * Places moved, scaled and turned unit squares under the neutral land as additive or subtractive
 * shapes, and checks the island that IslandBuilder makes of them. Island sets up the world, the
 * builder and the shapes in one callback, and the build has run once its constructor returns. The
 * tests then read the land's polygon and the world's recorded events.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "game/level/Additive.h"
#include "game/level/IslandBuilder.h"
#include "game/level/Subtractive.h"
#include "game/units/UnitWorld.h"

using namespace unittest;
using game::PolygonHelper;

namespace {

struct Shape {
    bool additive;
    glm::vec3 at;
    glm::vec3 scale;  // of a unit square centred on the shape
    float yaw = 0.0f;  // degrees about +Y
};

struct Island {
    std::unique_ptr<UnitWorld> w;
    game::IslandBuilder* builder = nullptr;
    game::Territory* land = nullptr;
    std::vector<engine::SceneObject*> shapes;

    // The neutral kingdom builds the island while it sets up.
    Island(const std::vector<Shape>& parts, float offset = 0.0f) {
        // The callback borrows parts and offset by reference, so it must not run after this
        // constructor has returned.
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            land = u.neutral->territory.get();
            builder = u.neutral->object().addComponent<game::IslandBuilder>();
            builder->territory = land;
            builder->offset = offset;
            // All shapes share this one mesh, so they differ only by their transforms.
            auto square = std::make_shared<engine::Mesh>();
            square->vertices = rect(-0.5f, -0.5f, 0.5f, 0.5f);
            for (const Shape& s : parts) {
                engine::SceneObject* o = u.world.createObject("Shape", &land->object());
                o->transform().setLocalPosition(s.at);
                o->transform().setLocalScale(s.scale);
                o->transform().setLocalEulerAngles({0, s.yaw, 0});
                o->addComponent<engine::MeshHolder>()->setMesh(square);
                if (s.additive)
                    o->addComponent<game::Additive>();
                else
                    o->addComponent<game::Subtractive>();
                shapes.push_back(o);
            }
        });
    }
    glm::vec4 box() const {  // min x, min z, max x, max z
        // The limits start inverted so that the first point replaces them all; an empty polygon
        // leaves them inverted.
        glm::vec4 b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const glm::vec3& p : PolygonHelper::FromPolygon(land->polygon()))
            b = {std::min(b.x, p.x), std::min(b.y, p.z), std::max(b.z, p.x), std::max(b.w, p.z)};
        return b;
    }
};

struct BuildCase {
    const char* name;
    std::vector<Shape> shapes;
    float offset;
    float area;
    glm::vec4 box;
};

}  // namespace

TEST(IslandBuilder, MergesSubtractsAndGrowsTheShapes) {
    const glm::vec3 square4{4, 1, 4};
    // In "chain" the squares at 0 and 7 leave a gap from 2 to 5 until the one listed last bridges
    // it, giving 11 x 4 = 44. In "cut in two" the cut takes x from 0.5 to 1.5, and of the
    // remaining 4.5 x 2 and 2.5 x 2 the larger, 9, is kept.
    const BuildCase cases[] = {
        {"apart: the larger only", {{true, {0, 0, 0}, square4}, {true, {10, 0, 0}, {2, 1, 2}}}, 0, 16, {-2, -2, 2, 2}},
        {"chain", {{true, {0, 0, 0}, square4}, {true, {7, 0, 0}, square4}, {true, {3.5f, 0, 0}, square4}}, 0, 44,
         {-2, -2, 9, 2}},
        {"cut outside", {{true, {0, 0, 0}, square4}, {false, {20, 0, 20}, square4}}, 0, 16, {-2, -2, 2, 2}},
        {"cut in two", {{true, {0, 0, 0}, {8, 1, 2}}, {false, {1, 0, 0}, {1, 1, 4}}}, 0, 9, {-4, -1, 0.5f, 1}},
        {"grown", {{true, {0, 0, 0}, square4}}, 1, 36, {-3, -3, 3, 3}},
        {"own scale and turn", {{true, {5, 0, 0}, {4, 1, 2}, 90}}, 0, 8, {4, -2, 6, 2}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        Island island(c.shapes, c.offset);
        EXPECT_NEAR(island.land->area(), c.area, 0.01f);
        const glm::vec4 b = island.box();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.box[i], 1e-3) << i;
        EXPECT_EQ(island.land->meshBuilder->meshName, "Island");
        for (engine::SceneObject* s : island.shapes) EXPECT_FALSE(s->activeSelf());
    }
}

// Shape 2 starts at x = 5 and shape 0 ends at 2, so "0 intersects 2" can only hold once shape 0
// has absorbed shape 1, which reaches 5.5.
TEST(IslandBuilder, LogsItsStepsAndMergesAChainInOnePass) {
    const glm::vec3 square4{4, 1, 4};
    Island island({{true, {0, 0, 0}, square4},
                   {true, {3.5f, 0, 0}, square4},
                   {true, {7, 0, 0}, square4},
                   {false, {20, 0, 20}, square4}});
    EXPECT_EQ(island.w->with("log"), (std::vector<std::string>{
                                          "log [Island Builder] Building...",
                                          "log [Island Builder] Found Parts: 3 Additive, 1 Subtractive.",
                                          "log 0 intersects 1",
                                          "log 0 intersects 2",
                                          "log Updating bounds...",
                                          "log Finished in 0.00s.",
                                      }));
    EXPECT_EQ(island.w->with("broadcast Territory.Update"),
              (std::vector<std::string>{"broadcast Territory.Update Neutral Land"}));

    // The shapes are only hidden: building again gives the same island.
    island.w->events.clear();
    // The shapes are inactive by now, so the search for parts has to find inactive objects too.
    island.builder->Build();
    EXPECT_NEAR(island.land->area(), 44.0f, 0.01f);
    EXPECT_EQ(island.w->with("log Finished").size(), 1u);
}

// The 6 x 6 cut covers the whole 4 x 4 square. The build stops before it updates the bounds, so
// neither of the last two log lines appears and the land still has no bounds.
TEST(IslandBuilder, ACutThatTakesAllTheLandLeavesTheTerritoryAlone) {
    Island island({{true, {0, 0, 0}, {4, 1, 4}}, {false, {0, 0, 0}, {6, 1, 6}}});
    EXPECT_FALSE(island.land->bounds());
    EXPECT_TRUE(island.w->with("log Finished").empty());
    EXPECT_TRUE(island.w->with("log Updating").empty());
}
