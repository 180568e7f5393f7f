#include "SimCommand.h"

#include <algorithm>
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
    "usage: crownland sim --level N [--seed S] [--seconds T | --frames F] [--autoplay] [--script FILE]\n"
    "                     [--trace FILE] [--profile DIR] [--cohort NAME] [--screenshot FILE] [--assets DIR]\n";

std::filesystem::path assetsRoot() {
    return engine::AssetCatalog::defaultRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets");
}

void wireScreenshot(game::SimDriver& sim) {
#ifdef CROWNLAND_HAS_GL
    sim.setScreenshot([](engine::World& world, const std::string& file, std::string& error) {
        return engine::renderWorldToPng(world, 1080, 1920, file, &error);
    });
#else
    (void)sim;
#endif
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
    wireScreenshot(sim);
    return report(sim, sim.run());
}

int SimCommand::demo() {
    game::SimOptions options;
    options.assets = assetsRoot();
    {
        // Read only: the run itself plays in a temporary profile.
        engine::KeyValueStore& store = engine::KeyValueStore::openGlobal(engine::KeyValueStore::defaultFolder());
        options.level = std::max(1, store.getInt(game::Loader::defaultLevelStoreKey, 1));
    }
    options.frames = 30 * game::SimOptions::framesPerSecond;
    std::printf("No display: playing level %d headless for 30 s\n", *options.level);
    game::SimDriver sim(options);
    if (int code = sim.boot()) {
        sim.finish();
        return report(sim, code);
    }
    while (sim.framesRun() < options.frames && sim.frame()) {
        if (sim.framesRun() % (5 * game::SimOptions::framesPerSecond) == 0)
            std::printf("  %5.1f s  level %d  %s\n", double(sim.framesRun()) / game::SimOptions::framesPerSecond, sim.level(),
                        sim.outcome().c_str());
    }
    const int code = sim.finish();
    if (code == 0)
        std::printf("Level %d: %s after %.1f s, gold %d\n", sim.level(), sim.outcome().c_str(),
                    double(sim.framesRun()) / game::SimOptions::framesPerSecond, sim.gold());
    return report(sim, code);
}
