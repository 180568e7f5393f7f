// The sim command line: what it accepts and what it refuses.
#include <gtest/gtest.h>

#include "game/sim/SimOptions.h"

namespace {

using game::SimOptions;

// Runs Parse and checks only whether it accepted the arguments. The assets path is filled in
// beforehand, so a test can tell a flag that replaces it from a default left alone.
SimOptions parse(std::vector<std::string> args, bool expectOk = true) {
    SimOptions o;
    o.assets = "/data";
    std::string error;
    EXPECT_EQ(SimOptions::Parse(args, o, error), expectOk) << error;
    return o;
}

TEST(SimOptions, ReadsEveryFlag) {
    // An empty string is taken as a value for --cohort, and a value may start with a minus sign,
    // as the seed does.
    const SimOptions o = parse({"--level", "3", "--seed", "-7", "--seconds", "2.5", "--script", "s.json", "--trace", "t.jsonl",
                                "--profile", "p", "--cohort", "", "--screenshot", "x.png"});
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.seed, -7);
    // Seconds become frames at 60 a second: 2.5 x 60 = 150.
    EXPECT_EQ(o.frames, 150);
    EXPECT_EQ(o.script, "s.json");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.profile, "p");
    EXPECT_EQ(o.cohort, "");
    EXPECT_EQ(o.screenshot, "x.png");
    EXPECT_EQ(o.assets, "/data");
    EXPECT_EQ(parse({"--level", "1"}).frames, 3600) << "60 s by default";
    EXPECT_EQ(parse({"--level", "1", "--frames", "7"}).frames, 7);
    EXPECT_TRUE(parse({"--level", "1", "--autoplay"}).autoplay);
    EXPECT_EQ(parse({"--level", "1", "--assets", "/other"}).assets, "/other");
    EXPECT_EQ(parse({"--level", "1", "--upgrades", "4"}).upgrades, 4);
    EXPECT_FALSE(parse({"--level", "1"}).upgrades) << "the profile's own levels by default";
}

// The standard strtod would take leading spaces, a plus sign, hexadecimal and nan, so these rows
// pin down a narrower form. Every row that passes as a whole number is a decimal too, but 2.5 and
// 1e2 are decimals only. 1e999 is written correctly but is too large for a double.
TEST(SimOptions, NumberFormsAreTheSameForEveryFlag) {
    const struct {
        const char* text;
        bool whole, decimal;
    } cases[] = {
        {"1", true, true},   {"-2", true, true},   {"2.5", false, true}, {"1e2", false, true}, {"+1", false, false},
        {" 1", false, false}, {"1 ", false, false}, {"0x10", false, false}, {"0x1p-2", false, false}, {"", false, false},
        {"nan", false, false}, {"1e999", false, false},
    };
    for (const auto& c : cases) {
        int i = 0;
        double d = 0;
        EXPECT_EQ(SimOptions::ParseWhole(c.text, i), c.whole) << "\"" << c.text << "\"";
        EXPECT_EQ(SimOptions::ParseDecimal(c.text, d), c.decimal) << "\"" << c.text << "\"";
    }
}

// Besides malformed values, pairs that contradict each other are refused: --frames with --seconds,
// and --script with --autoplay. Numbers also have to fit: 4294967296 is 2 to the power of 32, one
// more than 32 bits can hold.
TEST(SimOptions, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                              // no level
        {"--level"},                                     // no value
        {"--level", "0"},    {"--level", "-1"},   {"--level", "2x"},  {"--level", "99999999999"},
        {"--level", "1", "--seed", "1.5"},      {"--level", "1", "--seed", "4294967296"},
        {"--level", "1", "--seconds", "-1"},    {"--level", "1", "--seconds", "nan"},   {"--level", "1", "--seconds", "1e30"},
        {"--level", "1", "--frames", "-5"},     {"--level", "1", "--frames", "3", "--seconds", "1"},
        {"--level", "1", "--script", "s.json", "--autoplay"},
        {"--level", "1", "--trace", "--seed", "3"},  // a flag is no file name
        {"--level", "1", "--upgrades", "0"},    {"--level", "1", "--upgrades", "1.5"},
        {"--level", "1", "--fast"},             {"--level", "1", "extra"},
        // One number form for every flag: no hexadecimal, no spaces, no "+".
        {"--level", "1", "--seconds", "0x1p-2"}, {"--level", "1", "--seconds", " 1"}, {"--level", "1", "--seconds", "1 "},
        {"--level", "1", "--seconds", "+1"},     {"--level", "1", "--seconds", "inf"}, {"--level", "1", "--seconds", ""},
        {"--level", "+1"},                       {"--level", " 1"},                    {"--level", "0x1"},
        {"--level", "1", "--frames", "+3"},      {"--level", "1", "--seed", " 3"},
    };
    for (const auto& args : cases) {
        // Each row gets new options and an empty error, so a message left by one refusal cannot
        // pass for that of the next.
        SimOptions o;
        std::string error;
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_FALSE(SimOptions::Parse(args, o, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

} // namespace
