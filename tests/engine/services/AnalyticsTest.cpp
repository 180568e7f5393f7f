/*
 * Checks the analytics log by writing reports to files in temporary folders and parsing them back
 * line by line as JSON. Covered are the fields of each report, what happens when the file can't be
 * opened, and how the global sink follows the global key-value store from folder to folder. The
 * last test changes that global state and leaves the store in memory.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/services/Analytics.h"
#include "engine/storage/KeyValueStore.h"
#include "support/TempFolder.h"

using engine::Analytics;
using engine::KeyValueStore;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// "2024-06-07T12:34:56.789Z": UTC, milliseconds.
bool isIsoUtcMillis(const std::string& text) {
    // A d stands for any digit; other characters must match as they are. Only the form is checked,
    // so month 99 would pass.
    const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    return true;
}

// One JSON value for each line, in file order; a file that can't be opened gives an empty list.
std::vector<json> readLines(const fs::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));  // throws on bad JSON
    return lines;
}

TEST(Analytics, LevelReportsAreJsonLinesWithTimeEventAndFields) {
    testsupport::TempFolder temp;
    const fs::path file = temp / Analytics::fileName;
    std::ofstream(file) << R"({"event":"earlier run"})" << "\n";  // appended to, never truncated
    {
        // The inner block ends the sink's life before the file is read back.
        Analytics sink(file);
        sink.levelStarted("3");
        sink.levelFinished(true, 0, "3");
        sink.levelFinished(false, 0, "12");
        // The sink's own fields win over look-alikes; bad UTF-8 does not throw.
        sink.report("custom", {{"event", "forged"}, {"time", 0}, {"name", "\xff\xfe"}});
        // Counts this sink's own reports, so the line written beforehand is not among them, though
        // it makes the file five lines long.
        EXPECT_EQ(sink.written(), 4);
    }
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["event"], "earlier run");

    struct Expected {
        const char* event;
        const char* level;
        const char* result;  // nullptr: no result field
    };
    const Expected expected[] = {
        {"level_started", "3", nullptr},
        {"level_finished", "3", "won"},
        {"level_finished", "12", "lost"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const json& line = lines[i + 1];
        EXPECT_EQ(line["event"], expected[i].event);
        ASSERT_TRUE(line["level"].is_string()) << line;  // the level number travels as text
        EXPECT_EQ(line["level"], expected[i].level);
        ASSERT_TRUE(line["time"].is_string());
        EXPECT_TRUE(isIsoUtcMillis(line["time"].get<std::string>())) << line["time"];
        if (expected[i].result) {
            EXPECT_EQ(line["result"], expected[i].result);
            ASSERT_TRUE(line["score"].is_number_integer());
            EXPECT_EQ(line["score"], 0);
        } else {
            EXPECT_FALSE(line.contains("result"));
        }
    }
    EXPECT_EQ(lines[4]["event"], "custom");
    // The forged time was the number 0, so a string shows that the sink's own value was kept.
    EXPECT_TRUE(lines[4]["time"].is_string());
}

TEST(Analytics, UnwritableFileIsReportedOnceAndReportsAreDropped) {
    testsupport::TempFolder temp;
    // An ordinary file where the path below needs a folder, so nothing can be created under it.
    std::ofstream(temp / "plain-file").close();
    engine::LogCapture log;
    Analytics sink(temp / "plain-file" / Analytics::fileName);
    for (int i = 0; i < 3; ++i) sink.levelStarted("1");
    EXPECT_EQ(sink.written(), 0);
    // Three reports were tried, but only one message may reach the log.
    EXPECT_EQ(log.count("[Analytics]"), 1);
}

TEST(Analytics, GlobalSinkWritesIntoTheGlobalStoresFolder) {
    testsupport::TempFolder a, b;
    KeyValueStore::openGlobal(a.path());
    Analytics::global().levelStarted("1");
    // The same global sink must now write to the new folder, without being told itself.
    KeyValueStore::openGlobal(b.path());
    Analytics::global().levelStarted("2");
    KeyValueStore::openGlobalInMemory();
    Analytics::global().levelStarted("3");  // no profile folder: nowhere
    EXPECT_TRUE(Analytics::global().file().empty());

    const auto inA = readLines(a / Analytics::fileName);
    const auto inB = readLines(b / Analytics::fileName);
    // One line in each also shows that the third report went to neither folder.
    ASSERT_EQ(inA.size(), 1u);
    ASSERT_EQ(inB.size(), 1u);
    EXPECT_EQ(inA[0]["level"], "1");
    EXPECT_EQ(inB[0]["level"], "2");
}

} // namespace
