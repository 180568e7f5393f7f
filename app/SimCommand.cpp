/*
 * Runs the game without a window through a SimDriver, in two ways. run() turns the arguments into
 * SimOptions and leaves the whole run to the driver, while demo() builds its own options and steps
 * the driver frame by frame, so that it can print progress and stop once the game is decided. Both
 * end in report(), which puts the driver's error on stderr and passes the exit code on.
 */
#include "SimCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "engine/assets/AssetCatalog.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/Loader.h"
#include "game/sim/SimDriver.h"

#ifdef CROWNLAND_HAS_GL
#include "engine/render/gl/WorldSnapshot.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: crownland sim --level N [--seed S] [--seconds T | --frames F] [--autoplay | --finger]\n"
    "                     [--script FILE] [--trace FILE] [--profile DIR] [--upgrades L]\n"
    "                     [--cohort NAME] [--screenshot FILE] [--assets DIR]\n";

std::filesystem::path assetsRoot() {
    return engine::AssetCatalog::defaultRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets");
}

void wireScreenshot(game::SimDriver& sim) {
#ifdef CROWNLAND_HAS_GL
    // The driver gets a callback, which keeps the drawing code on this side; a build without GL
    // sets none.
    sim.setScreenshot([](engine::World& world, const std::string& file, std::string& error) {
        return engine::renderWorldToPng(world, 1080, 1920, file, &error);
    });
#else
    (void)sim;
#endif
}

// On stderr, so the log on stdout stays the game's own and the same for one seed. The bench
// reads this line.
void printFrameTimes(const game::SimDriver& sim) {
    const engine::FrameTimes& t = sim.frameTimes();
    // With no frames there is nothing to measure, so a reader of the log finds no line at all.
    if (t.frames() == 0) return;
    // Wording, order and the eight values must match the sscanf format in BenchCommand's
    // readFrameTimes(). The frame figures are held in seconds and scaled by 1e3, so 0.0125 prints
    // as 12.50 ms.
    std::fprintf(stderr,
                 "[Frames] %lld frames, %.3f s of wall time, %.3f s of CPU time; worst %.2f ms (frame %lld), "
                 "99th percentile %.2f ms of CPU time; %lld loading a scene, the slowest %.2f ms\n",
                 static_cast<long long>(t.frames()), t.wall(), t.cpu(), t.worst() * 1e3,
                 static_cast<long long>(t.worstFrame()), t.percentile(0.99) * 1e3, static_cast<long long>(t.loads()),
                 t.slowestLoad() * 1e3);
}

int report(const game::SimDriver& sim, int code) {
    if (code != 0 && !sim.error().empty()) std::fprintf(stderr, "crownland sim: %s\n", sim.error().c_str());
    return code;
}

} // namespace

int SimCommand::run(const std::vector<std::string>& args) {
    game::SimOptions options;
    options.assets = assetsRoot();
    std::string problem;
    if (!game::SimOptions::Parse(args, options, problem)) {
        std::fprintf(stderr, "crownland sim: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    game::SimDriver sim(options);
    // The callback has to be in place before run(), which plays the game to its end.
    wireScreenshot(sim);
    const int code = sim.run();
    printFrameTimes(sim);
    return report(sim, code);
}

int SimCommand::demo(const game::SimOptions& chosen) {
    game::SimOptions options;
    options.assets = chosen.assets.empty() ? assetsRoot() : chosen.assets;
    options.cohort = chosen.cohort;
    // The level asked for, else the profile's; the profile is only read: the run itself plays
    // in a temporary one.
    const std::filesystem::path profile = chosen.profile.empty() ? engine::KeyValueStore::defaultFolder() : std::filesystem::path(chosen.profile);
    // The lower bound of 1 applies to the stored level only; a level passed in by the caller is
    // used as it is.
    options.level = chosen.level ? *chosen.level
                                 : std::max(1, engine::KeyValueStore::peekInt(profile, game::Loader::defaultLevelStoreKey, 1));
    // CROWNLAND_DEMO_SECONDS shortens the demo (tests); anything but a whole number from 1 to
    // 600 keeps the full length.
    int kSeconds = 600;
    if (const char* limit = std::getenv("CROWNLAND_DEMO_SECONDS")) {
        int v = 0;
        const char* end = limit + std::strlen(limit);
        // Requiring p == end rejects trailing text: "90" gives 90 s, while "90s", "0" and "601"
        // leave 600.
        if (auto [p, ec] = std::from_chars(limit, end, v); ec == std::errc() && p == end && v >= 1 && v <= 600) kSeconds = v;
    }
    options.frames = int64_t{kSeconds} * game::SimOptions::framesPerSecond;
    options.autoplay = true;
    std::printf("No display: autoplaying level %d headless (up to %d s of game time)\n", *options.level, kSeconds);
    game::SimDriver sim(options);
    // finish() is called after a failed boot too, but its result is dropped so that the boot's own
    // code is the one returned.
    if (int code = sim.boot()) {
        sim.finish();
        return report(sim, code);
    }
    // Ends at the frame limit or when frame() returns false. The progress line comes every 30 s of
    // game time, and the check for a decided game follows it, so a deciding frame can still print
    // one.
    while (sim.framesRun() < options.frames && sim.frame()) {
        if (sim.framesRun() % (30 * game::SimOptions::framesPerSecond) == 0)
            std::printf("  %5.1f s  level %d  %s  gold %d\n", double(sim.framesRun()) / game::SimOptions::framesPerSecond,
                        sim.level(), sim.outcome().c_str(), sim.gold());
        if (sim.decided()) break;
    }
    const int code = sim.finish();
    if (code == 0)
        std::printf("Level %d: %s after %.1f s, gold %d\n", sim.level(), sim.outcome().c_str(),
                    double(sim.framesRun()) / game::SimOptions::framesPerSecond, sim.gold());
    return report(sim, code);
}
