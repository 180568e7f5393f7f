#pragma once
// What reading one data file gathers besides the values themselves: problems, and the
// references and template files that can only be settled once the whole file is read.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/JsonCursor.h"
#include "engine/assets/LoadReport.h"

namespace engine {

class Component;
class SceneObject;
struct ProjectSettings;

// A reference by path ("@Kingdom A/King:King") waiting for the file's objects to exist.
struct ReferenceRequest {
    JsonCursor at;
    std::string path;       // without the leading '@'
    bool wantsObject = false;
    // For component references: whether the found component will do, and its wanted type.
    std::function<bool(const Component&)> accepts;
    std::string wantedType;
    std::string action;     // event hooks: an action the target must offer
    std::function<void(SceneObject*, Component*)> assign;  // run once the file is built
    int scope = -1;         // which file's tree the path is read in (set by LoadContext)
};

// A template file whose never-live template object a field points at.
struct TemplateRequest {
    JsonCursor at;
    std::string file;       // relative to the assets folder
    std::function<void(SceneObject*)> assign;
};

class LoadContext {
public:
    LoadContext(LoadReport& report, const ProjectSettings& project) : report_(report), project_(project) {}

    void problem(const JsonCursor& at, const std::string& message) {
        report_.add(*at.file, at.position(), message);
        ++problems_;
    }
    void problemAtKey(const JsonCursor& at, const std::string& message) {
        report_.add(*at.file, at.keyPosition(), message);
        ++problems_;
    }
    void reference(ReferenceRequest request) {
        request.scope = scope;
        references.push_back(std::move(request));
    }
    void templateFile(TemplateRequest request) { templates.push_back(std::move(request)); }

    int problemCount() const { return problems_; }
    const ProjectSettings& project() const { return project_; }
    LoadReport& report() { return report_; }

    int scope = -1;
    std::vector<ReferenceRequest> references;
    std::vector<TemplateRequest> templates;

private:
    LoadReport& report_;
    const ProjectSettings& project_;
    int problems_ = 0;
};

} // namespace engine
