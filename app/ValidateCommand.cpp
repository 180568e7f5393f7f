/*
 * Checks level files, or the catalog's own data when none are named, and turns the collected
 * problems into lines on stderr and an exit code. Opening and validating write to the same
 * LoadReport, so its final state alone decides between 0 and 2.
 */
#include "ValidateCommand.h"

#include <cstdio>
#include <filesystem>

#include "engine/assets/AssetCatalog.h"

int ValidateCommand::run(const std::vector<std::string>& args) {
    std::filesystem::path assets = engine::AssetCatalog::defaultRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets");
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        // An --assets without a folder after it falls through to the next branch and is refused as
        // an unknown option.
        if (args[i] == "--assets" && i + 1 < args.size()) {
            assets = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            std::fprintf(stderr, "crownland validate: unknown option %s\nusage: crownland validate [--assets DIR] [LEVEL_FILE ...]\n",
                         args[i].c_str());
            return 2;
        } else {
            // Files on the command line are taken from where the user stands.
            files.push_back(std::filesystem::absolute(args[i]).lexically_normal().string());
        }
    }
    engine::AssetCatalog catalog(assets);
    engine::LoadReport report;
    if (!files.empty()) catalog.open(report);  // project data (layers, tags) for the files
    catalog.validate(files, report);
    for (const auto& p : report.problems()) std::fprintf(stderr, "%s\n", p.text().c_str());
    if (!report.ok()) {
        std::fprintf(stderr, "%zu problem%s\n", report.count(), report.count() == 1 ? "" : "s");
        return 2;
    }
    std::printf("ok\n");
    return 0;
}
