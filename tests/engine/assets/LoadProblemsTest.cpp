// Broken files: each problem is reported with file, line:column and what is wrong, every
// problem of a file is reported, and a refused file builds nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AssetsFixture.h"
#include "engine/assets/DataFile.h"
#include "engine/runtime/World.h"

using namespace assetstest;

namespace {

// One row makes one test. The text in what also becomes the test's name, so it must stay unique
// after the characters outside letters and digits are replaced.
struct BrokenCase {
    const char* what;
    const char* line3;     // the faulty line of the scene below
    const char* expected;  // a fragment of the message
    int column;            // of the fault on line 3
};

// Line 3 is where each fault stands; B (with a beacon) is there to be referenced.
std::string sceneWith(const std::string& line3) {
    return "{\"objects\": [\n"
           " {\"name\": \"A\", \"components\": [\n" +
           line3 +
           "\n ]},\n"
           " {\"name\": \"B\", \"components\": [{\"type\": \"TestBeacon\", \"power\": 2}]}\n"
           "]}\n";
}

// Columns count from 1. With the usual start, two spaces and then {"type": "TestWalker", the type
// name is at 12, the next key at 26, and its value at 26 plus the quoted key plus 2: 35 for
// "speed", 36 for "target". Unknown or repeated keys are placed at the key, bad values at the
// value, and a missing required field at the component's opening brace, column 3. The unknown
// action is placed at the hook's target value, column 48, not at the action name.
const BrokenCase kCases[] = {
    {"bad JSON", R"(  {"type": "TestWalker", "speed": })", "bad JSON", 35},
    {"duplicate key", R"(  {"type": "TestWalker", "type": "TestBeacon"})", "duplicate key", 26},
    {"unknown component", R"(  {"type": "TestWalkr"})", "unknown component \"TestWalkr\"", 12},
    {"unknown field", R"(  {"type": "TestWalker", "sped": 2})", "unknown field \"sped\"", 26},
    {"wrong type", R"(  {"type": "TestWalker", "speed": "fast"})", "wrong type", 35},
    {"out of range", R"(  {"type": "TestWalker", "speed": 25})", "out of range", 35},
    {"whole number", R"(  {"type": "TestWalker", "count": 1.5})", "whole number", 35},
    {"vector length", R"(  {"type": "TestWalker", "home": [1, 2]})", "3 numbers", 34},
    {"bad colour", R"(  {"type": "TestWalker", "colour": "#12G"})", "colour", 36},
    {"unknown enum name", R"(  {"type": "TestWalker", "mood": "Sad"})", "one of: Calm, Angry", 34},
    {"list item out of range", R"(  {"type": "TestWalker", "weights": [0.5, 2]})", "out of range", 43},
    {"dangling reference", R"(  {"type": "TestWalker", "target": "@Nobody"})", "dangling reference", 36},
    {"dangling path below", R"(  {"type": "TestWalker", "target": "@B/Child"})", "names no object \"Child\"", 36},
    {"no such component", R"(  {"type": "TestWalker", "beacon": "@A"})", "has no component TestBeacon", 36},
    {"wrong component type", R"(  {"type": "TestWalker", "beacon": "@A:TestWalker"})", "wrong component type", 36},
    {"reference without @", R"(  {"type": "TestWalker", "target": "B"})", "wants a reference", 36},
    {"missing template file", R"(  {"type": "TestWalker", "prefab": "templates/none.json"})", "missing template file", 36},
    {"unknown hook action", R"(  {"type": "TestWalker", "onDone": [{"target": "@B:TestBeacon", "action": "Fly"}]})",
     "unknown action \"Fly\"", 48},
    {"required field", R"(  {"type": "TestBeacon"})", "missing required field \"power\"", 3},
    {"number beyond double range", R"(  {"type": "TestWalker", "speed": 1e400})", "the number 1e400 is beyond", 35},
    {"huge integer", R"(  {"type": "TestWalker", "count": -123456789012345678901234567890e300})", "beyond", 35},
    {"absolute template path", R"(  {"type": "TestWalker", "prefab": "/etc/passwd.json"})", "not absolute", 36},
    {"template path leaving the assets", R"(  {"type": "TestWalker", "prefab": "templates/../../x.json"})", "out of the assets folder", 36},
    {"reference naming no component", R"(  {"type": "TestWalker", "beacon": "@B:"})", "names no component after ':'", 36},
    {"control characters shown escaped", R"(  {"type": "TestWalkr\u001b[2J\nX"})", "unknown component \"TestWalkr\\x1b[2J\\nX\"", 12},
    {"outline far out", R"(  {"type": "MeshHolder", "mesh": {"points": [[0, 0], [1, 0], [0, -1e6]]}})", "out of range", 66},
    {"bad mesh index", R"(  {"type": "TestWalker", "outline": {"vertices": [[0,0,0]], "triangles": [0, 0, 1]}})", "names no vertex", 81},
};

// Joins the folder and loader of AssetsFixture with a row of the table; each row runs with a fresh
// fixture.
class LoadProblemsTest : public AssetsFixture, public ::testing::WithParamInterface<BrokenCase> {};

} // namespace

// Asks for exactly one problem, so a fault must not set off follow-up reports. Object B is sound
// in each row, yet the world must stay empty, which shows that checking is finished before
// anything is built.
TEST_P(LoadProblemsTest, ReportsFileLineColumnAndRefusesTheScene) {
    const BrokenCase& c = GetParam();
    write("scenes/broken.json", sceneWith(c.line3));
    engine::World world;
    engine::LoadReport report;
    EXPECT_FALSE(loader->buildScene(world, "scenes/broken.json", report));
    // This has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(report.count(), 1u) << report.text();
    const engine::LoadProblem& p = report.problems().front();
    EXPECT_EQ(p.file, "scenes/broken.json");
    EXPECT_EQ(p.at.line, 3) << p.text();
    EXPECT_EQ(p.at.column, c.column) << p.text();
    EXPECT_NE(p.message.find(c.expected), std::string::npos) << p.text();
    EXPECT_EQ(world.objectCount(), 0u) << "a refused file builds nothing";
}

INSTANTIATE_TEST_SUITE_P(BrokenFiles, LoadProblemsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "bad
                             // JSON" becomes "bad_JSON". The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(AssetsFixture, EveryProblemOfAFileIsReported) {
    write("scenes/many.json", R"({"objects": [
 {"name": "A", "tag": "Nope", "layer": "Sky", "components": [
  {"type": "TestWalker", "speed": -1, "mood": 7, "target": "@Z"},
  {"type": "Unknown"}
 ]}
]})");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/many.json", report));
    EXPECT_EQ(report.count(), 6u) << report.text();
    for (const char* fragment : {"2:23: unknown tag", "2:40: unknown layer", "3:35: out of range", "3:47: out of range",
                                 "3:60: dangling reference", "4:12: unknown component"})
        EXPECT_TRUE(report.mentions(fragment)) << fragment << "\n" << report.text();
}

// A problem belongs to the file that holds the faulty text, so two instances of one bad template
// give a single report.
TEST_F(AssetsFixture, ProblemsInsideATemplateNameTheTemplateFile) {
    write("templates/bad.json", "{\"name\": \"T\",\n \"components\": [{\"type\": \"TestWalker\", \"speed\": 99}]}");
    write("scenes/s.json", R"({"objects": [{"template": "templates/bad.json"}, {"template": "templates/bad.json"}]})");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/s.json", report));
    ASSERT_EQ(report.count(), 1u) << "two instances, one problem: " << report.text();
    EXPECT_EQ(report.problems()[0].text().rfind("templates/bad.json:2:", 0), 0u) << report.text();
}

// The template has a King with a TestWalker only. "Queen" fails as an object, TestBeacon on King
// fails as a component, and speed 50 fails the field's range of 0 to 20. The positions are those
// of the override in the scene, since the template itself is sound.
TEST_F(AssetsFixture, OverridesThatNameNothingAreReported) {
    write("templates/t.json", R"({"name": "T", "children": [{"name": "King", "components": [{"type": "TestWalker"}]}]})");
    write("scenes/s.json", R"({"objects": [{"template": "templates/t.json", "overrides": {
  "Queen": {"TestWalker": {"speed": 1}},
  "King": {"TestBeacon": {"power": 1}, "TestWalker": {"speed": 50}}}}]})");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/s.json", report));
    EXPECT_EQ(report.count(), 3u) << report.text();
    EXPECT_TRUE(report.mentions("scenes/s.json:2:3: dangling reference: override names no object \"Queen\"")) << report.text();
    EXPECT_TRUE(report.mentions("scenes/s.json:3:12: dangling reference: override names component \"TestBeacon\"")) << report.text();
    EXPECT_TRUE(report.mentions("scenes/s.json:3:64: out of range")) << report.text();
}

// Each scene starts with a sound instance, so the problem must be placed at the second one: its
// path value begins at column 64. Absolute paths, paths climbing out of the folder and a plain
// folder name are each refused with their own message.
TEST_F(AssetsFixture, InstancesNameOnlyRegularFilesInsideTheAssets) {
    write("templates/fine.json", R"({"name": "T"})");
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/dev/zero", "not absolute"},
        {"../outside.json", "out of the assets folder"},
        {"templates/../../outside.json", "out of the assets folder"},
        {"templates", "it is a folder"},
    };
    std::filesystem::create_directories(folder / "templates");
    for (const Case& c : cases) {
        write("scenes/s.json", std::string(R"({"objects": [{"template": "templates/fine.json"}, {"template": ")") + c.path + "\"}]}");
        // The scene is rewritten under the same name in each round, so each round gets a loader
        // that has read nothing yet.
        engine::SceneLoader fresh(folder.path(), project);
        engine::LoadReport report;
        EXPECT_FALSE(fresh.validate("scenes/s.json", report)) << c.path;
        EXPECT_TRUE(report.mentions(std::string("scenes/s.json:1:64: "))) << c.path << "\n" << report.text();
        EXPECT_TRUE(report.mentions(c.expected)) << c.path << "\n" << report.text();
    }
}

// These paths go straight to validate instead of standing in the data, so the absolute ones are
// judged by what kind of file they name, not by the rule against absolute paths.
TEST_F(AssetsFixture, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutReading) {
    const std::filesystem::path fifo = folder / "scenes" / "fifo.json";
    std::filesystem::create_directories(fifo.parent_path());
    // mkfifo is a POSIX call, which ties this test to such systems. Mode 0600 lets the owner read
    // the pipe, so a refusal cannot come from missing permission.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The padding is plain white space inside a valid, empty objects list. The file is therefore
    // good JSON and passes the limit by 15 bytes, leaving size as the only ground for refusal.
    write("scenes/big.json", "{\"objects\": [" + std::string(engine::kMaxDataFileBytes, ' ') + "]}");
    const std::pair<std::string, const char*> cases[] = {
        {fifo.string(), "not a regular file"},  // reading it would wait for a writer for ever
        {"/dev/zero", "not a regular file"},     // and this would never end
        {"scenes/big.json", "file too large"},
    };
    for (const auto& [file, expected] : cases) {
        engine::LoadReport report;
        EXPECT_FALSE(loader->validate(file, report)) << file;
        EXPECT_TRUE(report.mentions(expected)) << file << "\n" << report.text();
    }
}

TEST_F(AssetsFixture, DeepNestingIsRefusedWhileReading) {
    // Every level of a nested list once took memory for all the levels above it.
    const int depth = 20000;
    write("scenes/deep.json", "{\"objects\": [{\"name\": \"A\",\n \"rotation\": " + std::string(depth, '[') +
                                  std::string(depth, ']') + "}]}");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/deep.json", report));
    ASSERT_EQ(report.count(), 1u) << report.text();
    EXPECT_TRUE(report.mentions("scenes/deep.json:2:")) << report.text();
    EXPECT_TRUE(report.mentions("nested too deeply")) << report.text();
}

// A field that names a scene where a template is wanted gives two reports: one at the root of the
// named file, saying what is wrong with it, and one at the field's value in the scene, column 76,
// saying who asked for it.
TEST_F(AssetsFixture, TemplateFieldsNamingAScene) {
    write("scenes/other.json", R"({"objects": [{"name": "X"}]})");
    write("scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "TestWalker", "prefab": "scenes/other.json"}]}]})");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/s.json", report)) << "it would be dropped at load";
    EXPECT_TRUE(report.mentions("scenes/other.json:1:1: wrong type: a template file holds one object, not a scene")) << report.text();
    EXPECT_TRUE(report.mentions("scenes/s.json:1:76: template \"scenes/other.json\" has problems")) << report.text();
}

// The first row has a template whose own field names it; the second goes from a to b and back
// through a field on b's child C. Here the link is a component field, while
// TemplateCyclesAreRefusedNotFollowed closes the circle with instances. Both validate and
// buildScene must refuse it, and the world must stay empty.
TEST_F(AssetsFixture, TemplateFieldsNamingEachOtherInACircleAreRefused) {
    // Each copy would bring a copy of the template that made it.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "A", "components": [{"type": "TestWalker", "prefab": "templates/a.json"}]})", nullptr},
        {R"({"name": "A", "components": [{"type": "TestWalker", "prefab": "templates/b.json"}]})",
         R"({"name": "B", "children": [{"name": "C", "components": [{"type": "TestWalker", "prefab": "templates/a.json"}]}]})"},
    };
    for (const auto& [a, b] : cases) {
        write("templates/a.json", a);
        if (b) write("templates/b.json", b);
        write("scenes/s.json", R"({"objects": [{"name": "S", "components": [{"type": "TestWalker", "prefab": "templates/a.json"}]}]})");
        // Both rows write templates/a.json, so a loader kept from the first row could still hold
        // the old text.
        engine::SceneLoader fresh(folder.path(), project);
        engine::LoadReport report;
        EXPECT_FALSE(fresh.validate("scenes/s.json", report)) << a;
        EXPECT_TRUE(report.mentions("template \"templates/a.json\" is named from within itself")) << report.text();
        engine::World world;
        engine::LoadReport load;
        EXPECT_FALSE(fresh.buildScene(world, "scenes/s.json", load));
        EXPECT_EQ(world.objectCount(), 0u);
    }
    // A template named twice, but not from within itself, is fine.
    write("templates/a.json", R"({"name": "A", "components": [{"type": "TestWalker"}]})");
    // The scene names b, and b names a at its root and again in its child. A check that merely
    // remembered each template already seen would wrongly refuse this; only names still open
    // further up the chain make a circle.
    write("templates/b.json", R"({"name": "B", "components": [{"type": "TestWalker", "prefab": "templates/a.json"}],
      "children": [{"name": "C", "components": [{"type": "TestWalker", "prefab": "templates/a.json"}]}]})");
    write("scenes/s.json", R"({"objects": [{"name": "S", "components": [{"type": "TestWalker", "prefab": "templates/b.json"}]}]})");
    engine::LoadReport report;
    // This is the first use of the fixture's loader in this test, so it reads the files as they
    // were last written.
    EXPECT_TRUE(loader->validate("scenes/s.json", report)) << report.text();
}

// Template a holds an instance of b, and b one of a. Expanding them would never end, so the circle
// must be found while the files are followed.
TEST_F(AssetsFixture, TemplateCyclesAreRefusedNotFollowed) {
    write("templates/a.json", R"({"name": "A", "children": [{"template": "templates/b.json"}]})");
    write("templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json"}]})");
    write("scenes/s.json", R"({"objects": [{"template": "templates/a.json"}]})");
    engine::LoadReport report;
    EXPECT_FALSE(loader->validate("scenes/s.json", report));
    EXPECT_TRUE(report.mentions("contains an instance of itself")) << report.text();
}
