#pragma once
// The game's data folder as the world's scene catalog:
//   project.json          layer names, collision matrix, tags (ProjectSettings)
//   scenes.json           {"scenes": ["scenes/Start.json", ...]}: scene 0 starts the game
//   resources/NAME.json   named resources (loadResource("Main")), templates
//   templates/*.json      templates instanced by scenes and named by fields
// Scenes are named by their file's stem ("scenes/Level 1.json" is "Level 1").
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/LoadReport.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneLoader.h"
#include "engine/runtime/World.h"

namespace engine {

class AssetCatalog : public SceneCatalog {
public:
    explicit AssetCatalog(std::filesystem::path root);

    // $CROWNLAND_ASSETS when set, else `fallback` (the app passes its source tree's assets/).
    static std::filesystem::path defaultRoot(const std::filesystem::path& fallback);

    // Reads project.json and scenes.json; false with the problems in `report`.
    bool open(LoadReport& report);

    const std::filesystem::path& root() const { return root_; }
    const ProjectSettings& project() const { return project_; }
    const std::vector<std::string>& sceneFiles() const { return scenes_; }
    SceneLoader& loader() { return *loader_; }

    int sceneCount() const override { return int(scenes_.size()); }
    std::string sceneName(int index) const override;
    // Problems are logged one a line and the first few joined into `error`.
    bool buildScene(World& world, int index, std::string& error) override;
    SceneObject* loadResource(World& world, std::string_view name) override;

    // Checks the given files, or when none, project data, the scene list, every scene and
    // every resource (and the templates they use); also the component registrations.
    bool validate(const std::vector<std::string>& files, LoadReport& report);

private:
    bool readJson(const std::string& file, JsonDocument& doc, LoadReport& report) const;

    std::filesystem::path root_;
    ProjectSettings project_;
    std::vector<std::string> scenes_;
    std::unique_ptr<SceneLoader> loader_;
};

} // namespace engine
