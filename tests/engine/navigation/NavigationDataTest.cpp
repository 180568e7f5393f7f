// The two navigation components as level data: their fields by name, the layer mask as a list
// of layer names, and bad values reported with file and position.
#include <gtest/gtest.h>

#include "engine/assets/AssetsFixture.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavSurface.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

class NavigationData : public assetstest::AssetsFixture {};

std::string sceneWith(const std::string& components) {
    return "{\"objects\": [\n {\"name\": \"Level\", \"components\": [\n" + components + "\n ]}\n]}\n";
}

} // namespace

TEST_F(NavigationData, FieldsLoadByNameAndLayersByName) {
    write("scenes/nav.json", sceneWith(R"(  {"type": "NavSurface", "layerMask": ["Area", "Default", 4], "cellSize": 0.2, "agentRadius": 0.4},
  {"type": "NavAgent", "speed": 5, "radius": 0.5, "acceleration": 12, "angularSpeed": 360, "updateRotation": false})"));
    World world;
    LoadReport report;
    ASSERT_TRUE(loader->buildScene(world, "scenes/nav.json", report)) << report.text();
    auto* surface = world.findComponent<NavSurface>();
    auto* agent = world.findComponent<NavAgent>();
    ASSERT_TRUE(surface && agent);
    // Names and plain numbers mix in one list: "Area" is layer 7, "Default" is 0 and 4 stands for
    // itself, giving 128 + 1 + 16 = 145.
    EXPECT_EQ(surface->layerMask, (1u << 7) | (1u << 0) | (1u << 4));
    EXPECT_FLOAT_EQ(surface->cellSize, 0.2f);
    EXPECT_FLOAT_EQ(surface->agentRadius, 0.4f);
    EXPECT_FLOAT_EQ(surface->cellHeight, 0.1f) << "a field not given keeps its default";
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    EXPECT_FLOAT_EQ(agent->radius, 0.5f);
    EXPECT_FLOAT_EQ(agent->acceleration, 12.0f);
    EXPECT_FLOAT_EQ(agent->angularSpeed, 360.0f);
    EXPECT_FALSE(agent->updateRotation);
}

TEST_F(NavigationData, BadValuesAreReportedWithTheirPosition) {
    struct Case {
        const char* component;
        const char* expected;
        // Counted from 1, including the two leading spaces. A bad value is reported where the
        // value starts: the 0 of cellSize is at 38. An unknown field is reported at its name, at
        // 26, and a bad list entry at that entry, so "Sky" is at 48, not at the bracket at 39.
        int column;
    };
    const Case cases[] = {
        {R"(  {"type": "NavSurface", "layerMask": ["Area", "Sky"]})", "unknown layer \"Sky\"", 48},
        {R"(  {"type": "NavSurface", "layerMask": "Area"})", "wants a list of layer names", 39},
        {R"(  {"type": "NavSurface", "layerMask": [40]})", "must be 0 to 31", 40},
        {R"(  {"type": "NavSurface", "cellSize": 0})", "out of range", 38},
        {R"(  {"type": "NavSurface", "agentMaxSlope": 120})", "out of range", 43},
        {R"(  {"type": "NavSurface", "agentHieght": 2})", "unknown field \"agentHieght\"", 26},
        {R"(  {"type": "NavAgent", "speed": -1})", "out of range", 33},
        {R"(  {"type": "NavAgent", "updateRotation": 1})", "wrong type", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The same path is rewritten for each row, so the loader has to read the file again. A new
        // World and report keep one row's problems out of the next row's count.
        write("scenes/bad.json", sceneWith(c.component));
        World world;
        LoadReport report;
        EXPECT_FALSE(loader->buildScene(world, "scenes/bad.json", report));
        // Exactly one problem: a single mistake must not set off follow-up reports. The ASSERT
        // also keeps front() from being called on an empty list.
        ASSERT_EQ(report.count(), 1u) << report.text();
        const LoadProblem& p = report.problems().front();
        EXPECT_EQ(p.file, "scenes/bad.json");
        EXPECT_EQ(p.at.line, 3) << p.text();
        EXPECT_EQ(p.at.column, c.column) << p.text();
        EXPECT_NE(p.message.find(c.expected), std::string::npos) << p.text();
    }
}
