/*
 * Resolves model names to shared, parsed recipes and keeps each result, good or bad, in a cache
 * keyed by name. The plain lookup does the reading and parsing; the weighted lookup goes through
 * it first, then adds variants to the same cache entry. Changing the root empties the cache, so
 * results from two folders never mix. The registration at the top points the one shared instance
 * at a catalog's folder and runs every recipe through the same lookup to collect problems.
 */
#include "engine/render/ModelLibrary.h"

#include <algorithm>

#include "engine/assets/DataFile.h"
#include "engine/assets/DataFolder.h"
#include "engine/assets/LoadReport.h"

namespace engine {

// Components name models, found in the models folder of the scenes' catalog, which
// also has every recipe checked, those no scene uses yet too.
ENGINE_REGISTER_DATA_FOLDER(
    "models", [](const std::filesystem::path& dir) { ModelLibrary::instance().setRoot(dir); },
    [](LoadReport& report) {
        ModelLibrary& models = ModelLibrary::instance();
        // This check also fills the cache, so a later lookup of the same name parses nothing.
        for (const std::string& name : models.names()) {
            std::string problem;
            if (!models.get(name, &problem)) report.add("models/" + name + ".json", {}, problem);
        }
    });

ModelLibrary& ModelLibrary::instance() {
    static ModelLibrary library;
    return library;
}

void ModelLibrary::setRoot(std::filesystem::path root) {
    // Setting the same folder again keeps the cache. Otherwise only the library's own references
    // go; models held elsewhere live on.
    if (root == root_) return;
    root_ = std::move(root);
    cache_.clear();
}

std::shared_ptr<const Model> ModelLibrary::get(std::string_view name, std::string* problem) {
    auto it = cache_.find(name);
    if (it == cache_.end()) {
        Entry entry;
        const std::string file = "models/" + std::string(name) + ".json";
        std::string text, error;
        const std::filesystem::path path = root_ / (std::string(name) + ".json");
        std::error_code ec;
        // A name with a slash or backslash is refused before the disk is asked, so a lookup stays
        // directly inside the folder. The error code keeps exists() from throwing.
        if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || !std::filesystem::exists(path, ec)) {
            entry.problem = "no model \"" + std::string(name) + "\" (no " + file + ")";
        } else if (!readDataFile(path, text, error)) {
            entry.problem = "no model \"" + std::string(name) + "\" (" + file + ": " + error + ")";
        } else {
            LoadReport report;
            entry.model = Model::parse(text, file, report);
            if (entry.model) {
                // The cast is sound because the model was just made and nobody else holds it yet;
                // once cached it is shared as const.
                auto named = std::const_pointer_cast<Model>(entry.model);
                named->name = std::string(name);
                if (entry.model->hasBulk) entry.text = text;
            } else {
                // One problem, one line: the recipe's own problems follow on it.
                entry.problem = "model \"" + std::string(name) + "\" has problems: ";
                for (size_t i = 0; i < report.problems().size(); ++i)
                    entry.problem += (i ? "; " : "") + report.problems()[i].text();
            }
        }
        it = cache_.emplace(std::string(name), std::move(entry)).first;
    }
    // A success writes an empty string here, clearing whatever the caller's string held before.
    if (problem) *problem = it->second.problem;
    return it->second.model;
}

std::shared_ptr<const Model> ModelLibrary::get(std::string_view name, int blendWeight, std::string* problem) {
    std::shared_ptr<const Model> base = get(name, problem);
    blendWeight = std::clamp(blendWeight, 0, 100);
    if (!base || !base->hasBulk || blendWeight == 0) return base;
    // The plain lookup above has put the entry in place, so find cannot miss.
    Entry& entry = cache_.find(name)->second;
    std::shared_ptr<const Model>& variant = entry.weights[blendWeight];
    if (!variant) {
        LoadReport report;  // the text parsed once already, so it parses again
        auto built = std::const_pointer_cast<Model>(
            Model::parse(entry.text, "models/" + std::string(name) + ".json", report, float(blendWeight)));
        // The slot stays null after a failed parse, so the next call tries again.
        if (!built) return base;
        built->name = std::string(name);
        variant = built;
    }
    return variant;
}

std::vector<std::string> ModelLibrary::names() const {
    std::vector<std::string> out;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
