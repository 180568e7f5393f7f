// `crownland sim` and the bare `crownland` as a user runs them: exit codes, messages, trace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "game/flow/Loader.h"
#include "support/TempFolder.h"

namespace {

// Runs the built binary through the shell as a child process and judges it by what it leaves
// behind: exit code, both output streams, the trace and the profile on disk. The fixture keeps one
// temporary folder for inputs and captured output. Its helpers write scripts and data folders
// there and hand back quoted text to splice into a command line, so an input has to be written
// before the command naming it runs. Each run overwrites the captured output, which is why an
// Outcome carries its own copies.
struct Outcome {
    int exitCode;
    std::string out, err;
};

// Copies the whole stream buffer, so newlines and spacing survive for exact comparison. A file
// that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent folders come first because an ofstream does not create them. The unnamed stream
// closes at the end of its statement, so the text is written out before any command starts.
void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class SimCommand : public ::testing::Test {
protected:
    // `env` settings go first; the run never sees a display or the user's own profile.
    Outcome crownland(const std::string& args, const std::string& env = "") {
        // `env` takes its -u options before the NAME=value settings and the program last, so the
        // order of the pieces matters. XDG_DATA_HOME puts the default data folder inside the
        // test's own folder. CROWNLAND_BINARY is a string literal joined to its neighbours at
        // compile time, and the single quotes keep paths with spaces in one piece.
        const std::string command = "env -u CROWNLAND_ASSETS -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + (tmp / "data").string() +
                                    "' " + env + " " CROWNLAND_BINARY " " + args + " >'" + (tmp / "out.txt").string() + "' 2>'" +
                                    (tmp / "err.txt").string() + "'";
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512. A child ended by a signal has no exit code and is given -1, a value no test
        // expects.
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(tmp / "out.txt"), slurp(tmp / "err.txt")};
    }
    // The quotes are part of the result, so it can be appended to a command line as a single
    // argument. Using a name twice in one test replaces the earlier text.
    std::string file(const std::string& name, const std::string& text) {
        write(tmp / name, text);
        return "'" + (tmp / name).string() + "'";
    }
    // A small data folder of its own: `scenes` scenes, the loader at its defaults.
    std::string assets(int scenes, const std::string& levelText = R"({"objects": [{"name": "Level", "components": [{"type": "Level"}]}]})") {
        write(tmp / "assets/project.json", R"({"layers": {"7": "Area"}})");
        write(tmp / "assets/resources/Main.json", R"({"name": "Main", "components": [{"type": "Channel"}, {"type": "Loader"}]})");
        std::string list = "\"scenes/Start.json\"";
        write(tmp / "assets/scenes/Start.json", R"({"objects": [{"name": "Start"}]})");
        // The start scene counts as one of `scenes`, so the loop begins at 1: assets(4) writes
        // Level 1 to Level 3. Each level brings its own leading comma, which keeps the JSON list
        // free of a trailing one.
        for (int i = 1; i < scenes; ++i) {
            write(tmp / ("assets/levels/Level " + std::to_string(i) + ".json"), levelText);
            list += ", \"levels/Level " + std::to_string(i) + ".json\"";
        }
        write(tmp / "assets/scenes.json", "{\"scenes\": [" + list + "]}");
        return "--assets '" + (tmp / "assets").string() + "'";
    }
    testsupport::TempFolder tmp;
};

TEST_F(SimCommand, BadArgumentsExitTwoWithTheReason) {
    // Each pair holds the arguments and a fragment that stderr must contain. The numeric cases are
    // forms that C's own number parsing would accept: 0x1p-2 is 0.25 in hexadecimal, and a leading
    // space or plus sign is skipped. The inner single quotes are for the shell, so that the space
    // reaches the program.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sim", "--level"},
        {"sim --level 0", "--level"},
        {"sim --level 1 --frames 2 --seconds 1", "exclude"},
        {"sim --level 1 --bogus", "unknown option \"--bogus\""},
        {"sim --level 1 --script /nonexistent/s.json", "/nonexistent/s.json"},
        {"sim --level 1 --trace /nonexistent/dir/t.jsonl", "/nonexistent/dir/t.jsonl"},
        {"sim --level 1 --script /dev/zero", "/dev/zero: cannot read file: not a regular file"},  // never ends
        {"sim --level 1 --seconds 0x1p-2", "--seconds"},
        {"sim --level 1 --seconds ' 1'", "--seconds"},
        {"play --level +1", "--level"},
        {"play --size ' 64x64'", "--size"},
    };
    for (const auto& [args, says] : cases) {
        const Outcome r = crownland(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << "\n" << r.err;
    }
}

TEST_F(SimCommand, ABadScriptIsRefusedWithFileAndPosition) {
    const std::string script = file("s.json", "{\"steps\": [\n  {\"start\": true},\n  {\"wait\": -2}]}");
    const Outcome r = crownland("sim --level 1 --script " + script);
    EXPECT_EQ(r.exitCode, 2);
    // The position is line and column, both counted from 1: on the third line two spaces and
    // `{"wait": ` fill columns 1 to 11, so the minus sign of -2 is in column 12.
    EXPECT_NE(r.err.find((tmp / "s.json").string() + ":3:12: out of range"), std::string::npos) << r.err;
}

TEST_F(SimCommand, ANumberBeyondDoubleRangeInAScriptIsAPositionedProblem) {
    // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308, so the refusal
    // has to come from the number's range and not from the syntax.
    const std::string script = file("s.json", "{\"steps\": [\n  {\"wait\": 1e400}]}");
    const Outcome r = crownland("sim --level 1 --frames 30 --script " + script);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find((tmp / "s.json").string() + ":2:12: out of range"), std::string::npos) << r.err;
}

TEST_F(SimCommand, ASaveThatIsAFifoIsKeptAsideInsteadOfHangingTheStart) {
    const std::filesystem::path profile = tmp / "p";
    std::filesystem::create_directories(profile);
    // Opening a fifo for reading normally blocks until someone opens it for writing, and nobody
    // does here. A start that simply opened the save would never return.
    ASSERT_EQ(mkfifo((profile / engine::KeyValueStore::fileName).c_str(), 0600), 0);
    const Outcome r = crownland("sim --level 1 --frames 10 --profile '" + profile.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("is not a progress store (it is not a regular file)"), std::string::npos) << r.err;
    // The run goes on with a fresh store: the save's name now belongs to a regular file, no longer
    // to the fifo.
    EXPECT_TRUE(std::filesystem::is_regular_file(profile / engine::KeyValueStore::fileName));
}

TEST_F(SimCommand, PlayWithoutADisplayKeepsItsLevelAndProfileAndWritesNoSave) {
    const Outcome chosen = crownland("play --level 2", "CROWNLAND_DEMO_SECONDS=1");
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("autoplaying level 2 headless"), std::string::npos) << chosen.out;
    EXPECT_FALSE(std::filesystem::exists(tmp / "data" / "crownland")) << "the demo only reads the player's profile";

    const std::filesystem::path profile = tmp / "p";
    {
        // The inner block ends this store before its file is read below and before the command
        // opens the same profile.
        engine::KeyValueStore store(profile);
        ASSERT_TRUE(store.setInt(game::Loader::defaultLevelStoreKey, 3));
    }
    const std::string before = slurp(profile / engine::KeyValueStore::fileName);
    // No --level is given, so the level 3 announced below can only come from the stored value. The
    // bytes compared afterwards show that playing left the save as it was.
    const Outcome stored = crownland("play --profile '" + profile.string() + "'", "CROWNLAND_DEMO_SECONDS=1");
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.out.find("autoplaying level 3 headless"), std::string::npos) << stored.out;
    EXPECT_EQ(slurp(profile / engine::KeyValueStore::fileName), before);
    EXPECT_FALSE(std::filesystem::exists(tmp / "data" / "crownland"));
}

TEST_F(SimCommand, ABuildWithNoMoreScenesThanLoopStartIsRefused) {
    // This pins the boundary: four scenes equal the default loopStart of 4 and are refused, while
    // five, one more, are accepted.
    const Outcome r = crownland("sim --level 1 --frames 5 " + assets(4));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("scenes.json: the scene list holds 4 scenes, but the loader's loopStart is 4"), std::string::npos) << r.err;
    EXPECT_EQ(crownland("sim --level 1 --frames 5 " + assets(5)).exitCode, 0);
}

TEST_F(SimCommand, BadLevelDataExitsTwoWithFileAndPosition) {
    const Outcome r = crownland("sim --level 1 --frames 5 " +
                                assets(5, "{\"objects\": [{\"name\": \"Level\",\n \"components\": [{\"type\": \"Level\", \"speed\": 3}]}]}"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Level 1.json:2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("speed"), std::string::npos) << r.err;
}

TEST_F(SimCommand, TheTraceIsOneStampedObjectALineEndingWithTheEnd) {
    const std::string script = file("s.json", R"({"steps": [{"start": true}, {"wait": 0.5}]})");
    const Outcome r = crownland("sim --level 2 --frames 60 --script " + script + " --trace '" + (tmp / "t.jsonl").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(tmp / "t.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // Each line must parse by itself, so an object spread over several lines fails at its
        // first line.
        ASSERT_NO_THROW(lines.push_back(nlohmann::json::parse(line))) << line;
    }
    ASSERT_GE(lines.size(), 4u);
    uint64_t lastFrame = 0;
    for (const auto& j : lines) {
        ASSERT_TRUE(j.is_object()) << j;
        ASSERT_TRUE(j["frame"].is_number_unsigned()) << j;
        ASSERT_TRUE(j["t"].is_number()) << j;
        // Several events may share a frame, so the number may repeat but must not go back.
        EXPECT_GE(j["frame"].get<uint64_t>(), lastFrame) << j;
        lastFrame = j["frame"].get<uint64_t>();
        // Time follows from the frame at 60 frames a second: frame 30 is stamped 0.5. The
        // tolerance leaves room for decimal rounding.
        EXPECT_NEAR(j["t"].get<double>(), lastFrame / 60.0, 1e-6) << j;
        const std::string type = j["type"];
        if (type == "broadcast") {
            EXPECT_TRUE(j["key"].is_string()) << j;
            EXPECT_TRUE(j.contains("source")) << j;
        } else if (type == "log") {
            EXPECT_TRUE(j["text"].is_string()) << j;
        } else {
            // Any type other than the two above has to be the end. `j` refers into the vector, so
            // comparing addresses also catches a second end earlier in the trace.
            EXPECT_EQ(type, "end");
            EXPECT_EQ(&j, &lines.back()) << "the end comes last";
        }
    }
    // The whole object is compared, so an extra field would fail too; the order of keys does not
    // matter.
    EXPECT_EQ(lines.front(), (nlohmann::json{{"type", "log"}, {"frame", 0}, {"t", 0.0}, {"text", "Loading Main"}}));
    // Boot is frame 0, the level scene loads at the end of frame 1 and starts in frame 2.
    auto started = std::find_if(lines.begin(), lines.end(), [](const nlohmann::json& j) { return j.value("key", "") == "Level.Started"; });
    // Lines without a "key" count as an empty one in the search, so logs and the end are passed
    // over without an exception.
    ASSERT_NE(started, lines.end());
    EXPECT_EQ((*started)["frame"], 2);
    EXPECT_EQ((*started)["source"], nullptr);
    const nlohmann::json& end = lines.back();
    EXPECT_EQ(end["frame"], 60);
    EXPECT_EQ(end["outcome"], "running");
    EXPECT_EQ(end["level"], 2);
    EXPECT_EQ(end["gold"], 50);
    EXPECT_TRUE(end["stats"]["enlisted"].is_number_integer()) << end;  // land enlists from the first frame of play
    EXPECT_TRUE(end["stats"].contains("playTime")) << end;
    ASSERT_TRUE(end["kingdoms"].is_array());
    std::vector<std::string> names;
    for (const auto& k : end["kingdoms"]) {
        names.push_back(k["name"]);
        EXPECT_TRUE(k["alive"].get<bool>()) << k;
        EXPECT_GT(k["area"].get<double>(), 1.0) << k;
        EXPECT_EQ(k["king"].size(), 2u) << k;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Red", "Green"}));
}

TEST_F(SimCommand, BroadcastsOfClaimsTerritoriesAndUnitsNameTheirKingdom) {
    const Outcome r = crownland("sim --level 1 --seed 3 --autoplay --seconds 15 --trace '" + (tmp / "t.jsonl").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(tmp / "t.jsonl");
    std::map<std::string, std::set<std::string>> kingdomsBy;  // key -> kingdoms named
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["type"] != "broadcast") continue;
        const std::string key = j["key"];
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        const bool owned = key.rfind("Claim.", 0) == 0 || key.rfind("Territory.", 0) == 0 || key.rfind("Soldier.", 0) == 0 ||
                           key == "Kingdom.Destroy";
        if (!owned) {
            EXPECT_FALSE(j.contains("kingdom")) << j;
            continue;
        }
        ASSERT_TRUE(j["kingdom"].is_string()) << j;
        kingdomsBy[key].insert(j["kingdom"].get<std::string>());
    }
    const std::set<std::string> known = {"Blue", "Red", "Neutral"};
    for (const auto& [key, names] : kingdomsBy)
        for (const std::string& n : names) EXPECT_TRUE(known.count(n)) << key << " names " << n;
    // Both kings claim within the run, and each claim's land changes under its own name.
    EXPECT_EQ(kingdomsBy["Claim.Begin"], (std::set<std::string>{"Blue", "Red"}));
    // Indexing the map with a key that was never traced gives an empty set, so a missing broadcast
    // shows up as a failed expectation. Only Blue is required here; other kingdoms may appear as
    // well.
    EXPECT_TRUE(kingdomsBy["Territory.Update"].count("Blue"));
    EXPECT_TRUE(kingdomsBy["Soldier.Enlist"].count("Blue"));
}

TEST_F(SimCommand, WithoutADisplayTheBareCommandPlaysTheStoredLevelHeadless) {
    const Outcome r = crownland("", "CROWNLAND_DEMO_SECONDS=40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("autoplaying level 1 headless"), std::string::npos) << r.out;
    // The player's king plays itself: its land pays, whatever the outcome.
    std::smatch summary;
    // The groups are outcome, seconds and gold. The match points into r.out, which must outlive
    // it.
    ASSERT_TRUE(std::regex_search(r.out, summary, std::regex("Level 1: (won|lost|running) after ([0-9.]+) s, gold ([0-9]+)")))
        << r.out;
    EXPECT_LE(std::stod(summary[2]), 40.0);
    // The trace test finds 50 gold after one second of level 2, so more than 50 here means that
    // gold was earned.
    EXPECT_GT(std::stoi(summary[3]), 50) << r.out;
}

} // namespace
