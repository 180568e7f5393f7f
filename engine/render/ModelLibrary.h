#pragma once
// Where models are found by name: NAME.json in the models folder (assets/models), read on
// first use and kept. A recipe with problems is remembered with its message, so it is
// reported, never built half, and never read again.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Model.h"

namespace engine {

class ModelLibrary {
public:
    static ModelLibrary& instance();

    // The models folder. Changing it forgets what was read.
    void setRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // The model, or null with `problem` holding what is wrong (a missing file, or the
    // recipe's problems one a line).
    std::shared_ptr<const Model> get(std::string_view name, std::string* problem = nullptr);
    // The model at a blend weight (whole steps 0 to 100; see Model::parse). A model with no
    // bulky part is the same at every weight.
    std::shared_ptr<const Model> get(std::string_view name, int blendWeight, std::string* problem = nullptr);
    // Names of every recipe in the folder, sorted.
    std::vector<std::string> names() const;
    void clear() { cache_.clear(); }

private:
    struct Entry {
        std::shared_ptr<const Model> model;
        std::string problem;
        std::string text;  // kept while the model has bulk, for its other weights
        std::map<int, std::shared_ptr<const Model>> weights;
    };
    std::filesystem::path root_ = "assets/models";
    std::map<std::string, Entry, std::less<>> cache_;
};

} // namespace engine
