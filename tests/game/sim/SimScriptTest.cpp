// Script files: steps become whole frames; every bad script names file, line and column.
#include <gtest/gtest.h>

#include "game/sim/SimScript.h"

namespace {

using game::SimScript;
using Kind = SimScript::Kind;

// Feeds JSON text to the script parser and checks both outcomes. A good script must come back as
// typed steps in file order, with seconds turned into frames at 60 a second. A bad one must fail
// with a message that starts with the file name, line and column, and must leave the step list
// empty. Loading by path is tried with a path that does not exist and with a device.
TEST(SimScript, ReadsEveryStepInOrder) {
    SimScript script;
    std::string error;
    ASSERT_TRUE(script.parse(R"({"steps": [
        {"start": true}, {"wait": 1.5}, {"steer": [1, -0.5], "seconds": 2},
        {"touch": "down", "at": [540, 300]}, {"touch": "move", "to": [700, 900], "seconds": 0.25},
        {"touch": "move", "at": [10, 20]}, {"touch": "up", "at": [10, 20]}, {"tap": [540, 960]}]})",
                             "s.json", error))
        << error;
    // Stops the test here on a wrong count, since the lines below index the steps without a check.
    ASSERT_EQ(script.steps.size(), 8u);
    // The fields pick the kind for "move": with "to" and "seconds" it is a TouchSlide, with "at" a
    // TouchMove.
    const Kind kinds[] = {Kind::Start, Kind::Wait, Kind::Steer, Kind::TouchDown, Kind::TouchSlide, Kind::TouchMove, Kind::TouchUp, Kind::Tap};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(script.steps[i].kind, kinds[i]) << i;
    // 1.5 s * 60 = 90 frames; the slide's 0.25 s likewise gives 15.
    EXPECT_EQ(script.steps[1].frames, 90);
    EXPECT_EQ(script.steps[2].frames, 120);
    EXPECT_EQ(script.steps[2].value, glm::vec2(1.0f, -0.5f));
    EXPECT_EQ(script.steps[4].frames, 15);
    EXPECT_EQ(script.steps[4].value, glm::vec2(700.0f, 900.0f));
    EXPECT_EQ(script.steps[7].value, glm::vec2(540.0f, 960.0f));
}

struct BadScript {
    std::string text;
    const char* where;    // "line:column" of the problem
    const char* message;  // part of the problem's text
};

TEST(SimScript, RefusesBadScriptsWithTheirPosition) {
    // Columns count from 1. The first text is 11 characters long, so its error sits just past the
    // end, at 12. In the last one the brackets begin at column 25, so column 224 is the 200th of
    // them.
    const BadScript cases[] = {
        {"{\"steps\": [", "1:12", ""},                                           // not JSON
        {"[1, 2]", "1:1", "{\"steps\": [...]}"},
        {"{\"steps\": [{\"start\": true}],\n \"speed\": 2}", "2:2", "unknown field \"speed\""},
        {"{\"steps\": [\n  {\"jump\": 1}]}", "2:3", "one of start, wait"},
        {"{\"steps\": [\n  {\"wait\": -1}]}", "2:12", "out of range"},
        {"{\"steps\": [\n  {\"wait\": \"long\"}]}", "2:12", "seconds are a number"},
        {"{\"steps\": [{\"start\": false}]}", "1:22", "start is {\"start\": true}"},
        {"{\"steps\": [{\"steer\": [1, 0]}]}", "1:12", "needs \"seconds\""},
        {"{\"steps\": [{\"steer\": [1], \"seconds\": 1}]}", "1:22", "two numbers"},
        {"{\"steps\": [{\"touch\": \"hover\", \"at\": [1, 1]}]}", "1:22", "\"down\", \"move\" or \"up\""},
        {"{\"steps\": [{\"touch\": \"down\"}]}", "1:12", "needs \"at\""},
        {"{\"steps\": [{\"tap\": [1, 2], \"seconds\": 1}]}", "1:28", "unknown field \"seconds\""},
        {"{\"steps\": [{\"tap\": [1, 2], \"wait\": 1}]}", "1:12", "both"},
        {"{\"steps\": [{\"tap\": [1e300, 2]}]}", "1:20", "out of range"},
        {"{\"steps\": [{\"wait\": 1e400}]}", "1:21", "out of range"},
        {"{\"steps\": [{\"wait\": 1}]," + std::string(300, '[') + "}", "1:224", "nested too deeply"},
    };
    for (const BadScript& c : cases) {
        SimScript script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, "bad.json", error)) << c.text;
        // rfind from position 0 matches at the very start or not at all. The closing colon keeps
        // "1:2" from passing for "1:22".
        EXPECT_EQ(error.rfind(std::string("bad.json:") + c.where + ":", 0), 0u) << c.text << "\n" << error;
        // An empty message is found in any text, so the first case checks its position alone.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n" << error;
        EXPECT_TRUE(script.steps.empty());
    }
}

TEST(SimScript, AMissingFileIsNamed) {
    SimScript script;
    std::string error;
    EXPECT_FALSE(script.load("/nonexistent/script.json", error));
    EXPECT_NE(error.find("/nonexistent/script.json"), std::string::npos);
    // A device is not read at all: /dev/zero would never end.
    EXPECT_FALSE(script.load("/dev/zero", error));
    EXPECT_NE(error.find("/dev/zero: cannot read file: not a regular file"), std::string::npos) << error;
}

} // namespace
