/*
 * Gives each test its own folder, in-memory project data and a loader over both. SetUp fills the
 * project before building the loader; tests then write files and pass the same relative paths to
 * the loader.
 */
#pragma once
// A throw-away assets folder with project data, and a loader over it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "support/TempFolder.h"

namespace assetstest {

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        project.layerNames[7] = "Area";
        project.tags.push_back("Tower");
        loader = std::make_unique<engine::SceneLoader>(folder.path(), project);
    }
    void write(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // loader opens it.
        std::ofstream(path, std::ios::binary) << text;
    }

    testsupport::TempFolder folder;
    engine::ProjectSettings project;
    std::unique_ptr<engine::SceneLoader> loader;
};

} // namespace assetstest
