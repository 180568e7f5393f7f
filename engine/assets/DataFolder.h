#pragma once
// A folder beside the scenes whose files a library above this one reads by itself (the
// renderer's models). It registers from a static object in its own .cpp, so that the catalog
// can tell it where its folder is and have its files checked, without knowing the library:
//
//   ENGINE_REGISTER_DATA_FOLDER("models", [](const std::filesystem::path& dir) { ... },
//                               [](LoadReport& report) { ... });
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class LoadReport;

struct DataFolder {
    std::string name;                                        // under the data root
    std::function<void(const std::filesystem::path&)> open;  // a catalog was made on that folder
    std::function<void(LoadReport&)> validate;               // reports what is wrong with its files
};

class DataFolders {
public:
    static bool add(DataFolder folder);
    static const std::vector<DataFolder>& all();
};

} // namespace engine

#define ENGINE_DATA_FOLDER_CONCAT2(a, b) a##b
#define ENGINE_DATA_FOLDER_CONCAT(a, b) ENGINE_DATA_FOLDER_CONCAT2(a, b)
#define ENGINE_REGISTER_DATA_FOLDER(...)                                                           \
    static const bool ENGINE_DATA_FOLDER_CONCAT(engineRegisteredDataFolder_, __LINE__) [[maybe_unused]] = \
        ::engine::DataFolders::add({__VA_ARGS__})
