// The assets folder as a scene catalog: project data, the scene list, scene loads, resources.
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "TestComponents.h"
#include "engine/assets/AssetCatalog.h"
#include "engine/assets/JsonDocument.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

using namespace assetstest;

// Walks one small project through the whole path: open reads the project and scene list, the world
// takes the catalog, and scenes and resources are then loaded through the world. Scene indices
// follow the order in scenes.json, counted from 0.
TEST_F(AssetsFixture, CatalogBuildsScenesByIndexAndRefusesBrokenOnes) {
    write("project.json", R"({"layers": {"7": "Area", "8": "Unit"}, "ignoreCollisions": [["Area", "Unit"]], "tags": ["Tower"]})");
    write("scenes.json", R"({"scenes": ["scenes/Start.json", "scenes/Level 1.json", "scenes/Broken.json"]})");
    write("scenes/Start.json", R"({"objects": [{"name": "Start"}]})");
    write("scenes/Level 1.json", R"({"objects": [{"name": "Island", "layer": "Unit", "tag": "Tower"}]})");
    // The first object is valid on purpose, so that the later check for "Half" shows that objects
    // ahead of the fault are not left behind. The bad layer value 40 starts at column 57, the
    // position the refusal must give.
    write("scenes/Broken.json", R"({"objects": [{"name": "Half"}, {"name": "Bad", "layer": 40}]})");
    write("resources/Main.json", R"({"name": "Main", "children": [{"name": "Loader", "components": [{"type": "TestWalker"}]}]})");
    engine::AssetCatalog catalog(folder.path());
    engine::LoadReport report;
    ASSERT_TRUE(catalog.open(report)) << report.text();
    EXPECT_EQ(catalog.project().layerIndex("Unit"), 8);
    // Only the listed pair stops colliding; layer 8 still collides with itself.
    EXPECT_FALSE(catalog.project().layersCollide(7, 8));
    EXPECT_TRUE(catalog.project().layersCollide(8, 8));

    engine::World world;
    world.setSceneCatalog(&catalog);
    ASSERT_EQ(world.sceneCount(), 3);
    // The scene name is the listed path without its folder and extension: "scenes/Level 1.json"
    // gives "Level 1".
    EXPECT_EQ(catalog.sceneName(1), "Level 1");
    ASSERT_TRUE(world.loadSceneNow(1)) << world.lastSceneError();
    ASSERT_NE(world.find("Island"), nullptr);
    EXPECT_EQ(world.find("Island")->layer(), 8);

    // Resources are asked for by bare name, here for resources/Main.json, and come back as a
    // template. The second call must return the same pointer, not a second build.
    engine::SceneObject* main = world.loadResource("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isTemplate());
    EXPECT_EQ(world.loadResource("Main"), main) << "built once per world";

    // The capture has to exist before the failing load, since the last check looks for the
    // position in what was logged during it.
    engine::LogCapture log;
    EXPECT_FALSE(world.loadSceneNow(2));
    EXPECT_NE(world.lastSceneError().find("scenes/Broken.json:1:57: out of range"), std::string::npos) << world.lastSceneError();
    EXPECT_EQ(world.find("Half"), nullptr) << "nothing of a refused scene is built";
    EXPECT_TRUE(log.contains("scenes/Broken.json:1:57"));
}

// The kind of a file is decided by where it is listed: t.json is a sound template but stands in
// the scene list, and Main.json is a sound scene but lies under resources. Both are reported in
// one run, at 1:1, because the fault is the root value itself.
TEST_F(AssetsFixture, ValidationReadsEachFileAsWhatItIsListedAs) {
    // Either would pass on its own and be refused at load.
    write("project.json", R"({"layers": {}})");
    write("scenes.json", R"({"scenes": ["scenes/Start.json", "templates/t.json"]})");
    write("scenes/Start.json", R"({"objects": [{"name": "Start"}]})");
    write("templates/t.json", R"({"name": "T"})");
    write("resources/Main.json", R"({"objects": [{"name": "Main"}]})");
    engine::AssetCatalog catalog(folder.path());
    engine::LoadReport report;
    EXPECT_FALSE(catalog.validate({}, report));
    EXPECT_TRUE(report.mentions("templates/t.json:1:1: wrong type: a scene file holds")) << report.text();
    EXPECT_TRUE(report.mentions("resources/Main.json:1:1: wrong type: a template file holds one object")) << report.text();
}

TEST_F(AssetsFixture, ProjectDataProblemsArePositioned) {
    const std::string file = "project.json";
    engine::JsonDocument doc;
    std::string error;
    engine::JsonPosition at;
    ASSERT_TRUE(doc.parse("{\"layers\": {\"40\": \"Sky\", \"3\": 5},\n \"ignoreCollisions\": [[\"Default\", \"Nowhere\"]], \"colour\": 1}", error, at));
    engine::ProjectSettings settings;
    engine::LoadReport report;
    EXPECT_FALSE(settings.read(doc, file, report));
    EXPECT_EQ(report.count(), 4u) << report.text();
    for (const char* fragment : {"project.json:1:13: out of range", "project.json:1:31: wrong type",
                                 "project.json:2:35: unknown layer", "project.json:2:48: unknown field"})
        EXPECT_TRUE(report.mentions(fragment)) << fragment << "\n" << report.text();
}
