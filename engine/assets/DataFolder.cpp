/*
 * Holds the registered folders in a function-local static, so static objects elsewhere can add to
 * it in any order.
 */
#include "engine/assets/DataFolder.h"

namespace engine {

namespace {
std::vector<DataFolder>& folders() {
    static std::vector<DataFolder> list;
    return list;
}
} // namespace

bool DataFolders::add(DataFolder folder) {
    folders().push_back(std::move(folder));
    return true;
}

const std::vector<DataFolder>& DataFolders::all() { return folders(); }

} // namespace engine
