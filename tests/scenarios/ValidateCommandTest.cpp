// `crownland validate`: exit 0 on good data, 2 with "file:line:column: problem" on stderr.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

// Runs the built program through the shell, as a user would, and checks its exit code and what it
// writes to stderr. Before each test the fixture lays out a small valid asset tree in a fresh
// folder; a test then adds or overwrites a file and passes the tree's path on the command line.
struct Outcome {
    int exitCode;
    std::string err;
};

// The arguments reach the shell as they are, so callers must quote paths. CROWNLAND_ASSETS is
// removed from the environment so that the developer's own setting cannot change the result. Each
// call overwrites the same stderr file.
Outcome crownland(const std::string& args, const testsupport::TempFolder& tmp) {
    const auto errFile = tmp / "stderr.txt";
    const std::string command = "env -u CROWNLAND_ASSETS " CROWNLAND_BINARY " " + args + " >/dev/null 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    // std::system returns a wait status, not the exit code, so it has to be unpacked. A run that
    // did not exit normally gives -1, which matches neither 0 nor 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the program starts.
    std::ofstream(path) << text;
}

class ValidateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(tmp / "assets/project.json", R"({"layers": {"7": "Area"}})");
        write(tmp / "assets/scenes.json", R"({"scenes": ["scenes/Start.json"]})");
        write(tmp / "assets/scenes/Start.json", R"({"objects": [{"name": "Start", "layer": "Area"}]})");
        write(tmp / "assets/templates/t.json", R"({"name": "T"})");
        write(tmp / "assets/resources/Main.json", R"({"name": "Main"})");
    }
    std::string assets() const { return "--assets '" + (tmp / "assets").string() + "'"; }
    testsupport::TempFolder tmp;
};

} // namespace

TEST_F(ValidateCommandTest, TheShippedAssetsAreValid) {
    // Without --assets the fixture's tree plays no part; tmp only holds the captured stderr.
    const Outcome r = crownland("validate", tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ValidateCommandTest, GoodDataPassesWithAndWithoutFiles) {
    EXPECT_EQ(crownland("validate " + assets(), tmp).exitCode, 0);
    const Outcome r = crownland("validate " + assets() + " '" + (tmp / "assets/scenes/Start.json").string() + "'", tmp);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ValidateCommandTest, EachBrokenFileExitsTwoWithFileAndPosition) {
    // Lines and columns count from 1. An unknown field is reported at its key (column 17 for
    // "colour"), a bad value at the value (column 26 for "Sky"). The trailing comma case pins only
    // the line.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", "broken.json:2:"},
        {"{\"objects\": [\n  {\"name\": \"A\", \"colour\": 1}\n]}", "broken.json:2:17: unknown field"},
        {"{\"objects\": [\n  {\"name\": \"A\", \"layer\": \"Sky\"}\n]}", "broken.json:2:26: unknown layer"},
        {"{\"objects\": [\n  {\"template\": \"templates/none.json\"}\n]}", "broken.json:2:16: missing template file"},
        {"{\"objects\": [\n  {\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}\n]}", "broken.json:2:41: unknown component"},
    };
    for (const auto& c : cases) {
        write(tmp / "broken.json", c.text);
        const Outcome r = crownland("validate " + assets() + " '" + (tmp / "broken.json").string() + "'", tmp);
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << "wanted " << c.expected << " in:\n" << r.err;
    }
}

TEST_F(ValidateCommandTest, BrokenSceneInTheListFailsTheWholeCheck) {
    // No file is named on the command line, so the scene is reached through scenes.json. Column 44
    // is the opening bracket of the position, which has two numbers.
    write(tmp / "assets/scenes/Start.json", "{\"objects\": [{\"name\": \"Start\", \"position\": [1, 2]}]}");
    const Outcome r = crownland("validate " + assets(), tmp);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("scenes/Start.json:1:44: wrong type"), std::string::npos) << r.err;
}

TEST_F(ValidateCommandTest, UnknownCommandsAndOptionsExitTwoWithUsage) {
    for (const char* args : {"fly", "validate --frobnicate"}) {
        const Outcome r = crownland(args, tmp);
        EXPECT_EQ(r.exitCode, 2) << args;
        // Broken data exits with 2 as well, so the usage text is what tells the two apart.
        EXPECT_NE(r.err.find("usage: crownland"), std::string::npos) << r.err;
    }
}
