// The crownland executable: one command per run (see the command line in ARCHITECTURE.md).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "PlayCommand.h"
#include "SimCommand.h"
#include "ValidateCommand.h"
#include "engine/runtime/LargePages.h"

namespace {

constexpr const char* kUsage =
    "usage: crownland [play [--level N] [--profile DIR] [--cohort NAME] [--size WxH] [--start]]\n"
    "       crownland sim --level N [--seed S] [--seconds T | --frames F] [--autoplay] [--script FILE]\n"
    "                     [--trace FILE] [--profile DIR] [--cohort NAME] [--screenshot FILE]\n"
    "       crownland validate [LEVEL_FILE ...]\n"
    "       crownland bench [autoplay] [--runs N] [--seconds T] [--level N] [--jobs J]\n";

// What a big level's army needs, with room to spare; only what is touched is taken.
constexpr std::size_t kLargePageHeap = std::size_t(256) << 20;
// What a starter level's battle grows to, taken at start rather than a large page at a time
// during play.
constexpr std::size_t kPrefaultedHeap = std::size_t(32) << 20;

int usage(const std::string& problem) {
    std::fprintf(stderr, "crownland: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

int dispatch(std::vector<std::string> args) {
    if (args.empty()) {
        // Without a display: a level headless; with one, the game in a window.
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) return SimCommand::demo();
        return PlayCommand::run({});
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "validate") return ValidateCommand::run(args);
    if (command == "play") return PlayCommand::run(args);
    if (command == "sim") return SimCommand::run(args);
    if (command == "bench") return BenchCommand::run(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return usage("unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char** argv) {
    engine::backHeapWithLargePages(kLargePageHeap, kPrefaultedHeap);
    // Bad data is refused with its place long before this; what still escapes a library is a
    // fault of ours, and is said as such rather than left to abort without a word.
    try {
        return dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crownland: internal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "crownland: internal error (unknown exception)\n");
    }
    return 1;
}
