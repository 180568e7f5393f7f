/*
 * Serves the scenes and resources of a data folder to the world. open() reads the project settings
 * and then the scene list, and scene indices refer to that list, so there are no scenes before it
 * has run. Building and checking a file is passed on to the SceneLoader. Problems gather in a
 * LoadReport, and open() and validate() succeed when they added none to it, whatever it held
 * before.
 */
#include "engine/assets/AssetCatalog.h"

#include <algorithm>
#include <cstdlib>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataFile.h"
#include "engine/assets/DataFolder.h"
#include "engine/assets/JsonCursor.h"
#include "engine/assets/JsonDocument.h"
#include "engine/runtime/Log.h"

namespace engine {

// Members are initialised in the order the class declares them, so root_ and project_ exist when
// the loader is made from them; keep loader_ declared after both. The settings are still defaults
// here, until open() reads them.
AssetCatalog::AssetCatalog(std::filesystem::path root)
    : root_(std::move(root)), loader_(std::make_unique<SceneLoader>(root_, project_)) {
    // Components name files of other folders (models); they are looked up beside the scenes.
    for (const DataFolder& f : DataFolders::all()) f.open(root_ / f.name);
}

std::filesystem::path AssetCatalog::defaultRoot(const std::filesystem::path& fallback) {
    // A variable that is set but empty counts as unset. The path is not checked for existence
    // here.
    if (const char* env = std::getenv("CROWNLAND_ASSETS"); env && *env) return env;
    return fallback;
}

// Use doc only after true. A file that can't be read is reported without a position, a parse error
// with the place where it was found.
bool AssetCatalog::readJson(const std::string& file, JsonDocument& doc, LoadReport& report) const {
    std::string text, error;
    if (!readDataFile(root_ / file, text, error)) {
        report.add(file, {}, error);
        return false;
    }
    JsonPosition at;
    if (!doc.parse(text, error, at)) {
        report.add(file, at, error);
        return false;
    }
    return true;
}

// Can be called again, as it starts from default settings and an empty list. Bad entries are
// reported and skipped while good ones stay, so the list may be usable even on false. If the
// second of three scenes is missing, the third gets index 1.
bool AssetCatalog::open(LoadReport& report) {
    const size_t before = report.count();
    project_ = ProjectSettings();
    scenes_.clear();
    if (JsonDocument doc; readJson("project.json", doc, report)) project_.read(doc, "project.json", report);

    const std::string file = "scenes.json";
    JsonDocument doc;
    if (readJson(file, doc, report)) {
        // The cursor keeps pointers to doc and file, so both must outlive it and the cursors taken
        // from it.
        JsonCursor root{&doc, &file, &doc.root(), ""};
        // The order matters: the object test comes first, so a root of another type is never asked
        // for its fields.
        if (!root->is_object() || !root.has("scenes") || !root["scenes"]->is_array()) {
            report.add(file, root.position(), "wrong type: the scene list must be {\"scenes\": [\"scenes/Start.json\", ...]}");
        } else {
            for (const auto& [key, value] : root->items())
                if (key != "scenes") report.add(file, root[key].keyPosition(), "unknown field \"" + key + "\" (known: scenes)");
            JsonCursor list = root["scenes"];
            for (size_t i = 0; i < list->size(); ++i) {
                JsonCursor item = list[i];
                if (!item->is_string()) {
                    report.add(file, item.position(), "wrong type: a scene is named by its file");
                    continue;
                }
                const std::string scene = item->get<std::string>();
                if (const std::string bad = dataPathProblem(scene); !bad.empty()) {
                    report.add(file, item.position(), bad + " (\"" + scene + "\")");
                    continue;
                }
                if (!std::filesystem::is_regular_file(root_ / scene)) {
                    report.add(file, item.position(), "missing scene file \"" + scene + "\"");
                    continue;
                }
                scenes_.push_back(scene);
            }
            // Only reported when nothing else was, as an earlier problem often explains the empty
            // list already: a single entry whose file is missing gives one problem, not two.
            if (scenes_.empty() && report.count() == before) report.add(file, root.position(), "the scene list is empty");
        }
    }
    return report.count() == before;
}

std::string AssetCatalog::sceneName(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    return std::filesystem::path(scenes_[size_t(index)]).stem().string();
}

bool AssetCatalog::buildScene(World& world, int index, std::string& error) {
    if (index < 0 || index >= sceneCount()) {
        error = "no scene with index " + std::to_string(index);
        return false;
    }
    LoadReport report;
    if (loader_->buildScene(world, scenes_[size_t(index)], report)) return true;
    for (const auto& p : report.problems()) Log::error(p.text());
    // front() needs at least one problem, so this counts on the loader reporting a reason whenever
    // it returns false. With three problems the message holds the first and "(and 2 more)", while
    // the log gets all three.
    error = "scene \"" + sceneName(index) + "\" refused: " + report.problems().front().text();
    if (report.count() > 1) error += " (and " + std::to_string(report.count() - 1) + " more)";
    return false;
}

// "Main" becomes resources/Main.json. A missing file is logged and gives null; the loader's
// problems are logged whether or not it returns an object.
SceneObject* AssetCatalog::loadResource(World& world, std::string_view name) {
    const std::string file = "resources/" + std::string(name) + ".json";
    if (!std::filesystem::is_regular_file(root_ / file)) {
        Log::error("no resource \"" + std::string(name) + "\" (" + file + ")");
        return nullptr;
    }
    LoadReport report;
    SceneObject* t = loader_->templateObject(world, file, report);
    for (const auto& p : report.problems()) Log::error(p.text());
    return t;
}

// Given files are checked without reloading the scene list. With none given, the catalog is opened
// again, which replaces its settings and scenes. The result of open() can be ignored, as its
// problems count towards the total and the scenes it kept still get checked.
bool AssetCatalog::validate(const std::vector<std::string>& files, LoadReport& report) {
    const size_t before = report.count();
    for (const std::string& fault : ComponentRegistry::instance().faults()) report.add("(components)", {}, fault);
    if (!files.empty()) {
        for (const std::string& f : files) loader_->validate(f, report);
        return report.count() == before;
    }
    open(report);
    for (const std::string& scene : scenes_) loader_->validateAs(scene, true, report);
    std::vector<std::string> resources;
    std::error_code ec;
    // With the error code passed, a missing resources folder gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "resources", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            resources.push_back("resources/" + entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the reported problems the same
    // between runs.
    std::sort(resources.begin(), resources.end());
    for (const std::string& r : resources) loader_->validateAs(r, false, report);
    // Every file of the other folders, also those no scene uses yet.
    for (const DataFolder& f : DataFolders::all()) f.validate(report);
    return report.count() == before;
}

} // namespace engine
