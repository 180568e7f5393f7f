#pragma once
// Reads scene and template files (see assets/README.md) and builds them into a world.
//
// A file is read whole before anything is built: every problem is collected with file,
// line:column and what is wrong, and a file with any problem builds nothing. References
// ("@Kingdom A/King:King") are resolved within the file; template instances are expanded in
// place with their overrides, so each instance gets components of its own; fields that name a
// template file get that file's never-live template object, built once per world and kept
// across scene loads.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/assets/LoadReport.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/runtime/Ref.h"

namespace engine {

class SceneObject;
class World;

class SceneLoader {
public:
    // `assetsRoot`: where "templates/door.json" and the like are looked up.
    SceneLoader(std::filesystem::path assetsRoot, const ProjectSettings& project);

    // Reads a scene or template file fully; builds nothing. `file` is relative to the assets
    // folder, or any other path.
    bool validate(const std::string& file, LoadReport& report);
    // The same, for a file that must be a scene (listed as one) or a template (named as one):
    // the other kind is a problem, as it would be at load.
    bool validateAs(const std::string& file, bool scene, LoadReport& report) { return check(file, scene, report); }
    // Builds a scene file's root objects into `world`; nothing at all when it has problems.
    bool buildScene(World& world, const std::string& file, LoadReport& report);
    // The never-live template object of a template file (null when it has problems).
    SceneObject* templateObject(World& world, const std::string& file, LoadReport& report);

    // How problems name a file: relative to the assets folder when inside it.
    std::string displayName(const std::string& file) const;
    std::filesystem::path resolve(const std::string& file) const;

private:
    class Session;
    bool check(const std::string& file, std::optional<bool> scene, LoadReport& report);

    friend class Session;

    std::filesystem::path root_;
    const ProjectSettings& project_;
    std::map<std::pair<const World*, std::string>, Ref<SceneObject>> templates_;
    std::set<std::string> validating_;  // template files being checked (a template may name itself)
};

} // namespace engine
