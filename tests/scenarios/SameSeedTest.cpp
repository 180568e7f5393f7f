// One seed, one game: the same autoplayed level run as a user runs it, with and without a
// trace and under another allocator setting, plays frame for frame the same. Anything that
// orders work by memory address (a container keyed by pointer, a tree shaped by where its
// nodes lie) shows here as traces that part.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line where two texts differ, for the message.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(x, p)), others = static_cast<bool>(std::getline(y, q));
        if (!more && !others) return "none";
        if (p != q || more != others) return "line " + std::to_string(line) + ":\n  " + p + "\n  " + q;
    }
}

TEST(SameSeed, TraceAndAllocatorLeaveTheGameAlone) {
    testsupport::TempFolder tmp;
    // Level 2, seed 2 is a crowded opening whose battles once went another way within 20 s
    // when the allocator handed out memory in another order.
    const std::string run = CROWNLAND_BINARY " sim --level 2 --seed 2 --autoplay --seconds 20";
    // Another allocator layout: glibc without its per-thread cache, or for a sanitizer build
    // its own allocator with wider red zones and a small quarantine.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string other = std::string("GLIBC_TUNABLES=glibc.malloc.tcache_count=0 ASAN_OPTIONS='") +
                              (asan ? std::string(asan) + ":" : "") + "redzone=64:quarantine_size_mb=4'";
    auto in = [&](const std::string& name) { return "'" + (tmp / name).string() + "'"; };
    // The three at once: each is a process of its own.
    const std::string command = "env -u CROWNLAND_ASSETS -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + in("data") + " sh -c \"" +
                                run + " --trace " + in("a.jsonl") + " >" + in("a.out") + " 2>" + in("a.err") + " & " +
                                run + " >" + in("b.out") + " 2>" + in("b.err") + " & " +
                                "env " + other + " " + run + " --trace " + in("c.jsonl") + " >" + in("c.out") + " 2>" + in("c.err") + " & " +
                                "wait\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    const std::string traced = slurp(tmp / "a.jsonl"), log = slurp(tmp / "a.out");
    // The log on stdout is the game's own; stderr also carries wall times.
    ASSERT_NE(traced.find("\"type\":\"end\""), std::string::npos) << log << slurp(tmp / "a.err");
    ASSERT_NE(traced.find("Soldier.Die"), std::string::npos) << "the armies meet within the run";
    const std::string untraced = slurp(tmp / "b.out"), otherTrace = slurp(tmp / "c.jsonl");
    EXPECT_TRUE(log == untraced) << "the log without a trace parts at " << firstDifference(log, untraced);
    EXPECT_TRUE(traced == otherTrace) << "the trace under another allocator parts at " << firstDifference(traced, otherTrace);
    EXPECT_TRUE(log == slurp(tmp / "c.out"));
}

} // namespace
