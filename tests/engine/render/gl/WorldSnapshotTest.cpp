/*
 * Saves a small world as a PNG in one call and looks at the file, then asks for a path that can't
 * be written and looks at the error. Where the first call fails, the test opens a window itself to
 * tell a machine without GL from a real failure.
 */
#if CROWNLAND_HAS_GL
#include "engine/render/gl/WorldSnapshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../RenderTestScene.h"
#include "engine/render/gl/Window.h"

using namespace engine;
using namespace rendertest;

namespace {

TEST(WorldSnapshotTest, WritesOnePictureOfTheWorldOrSaysWhyNot) {
    World world;
    addCameraAndSun(world);
    addMeshObject(world, "Box", makeBox(), makeMaterial({1, 0, 0, 1}));
    const auto path = std::filesystem::temp_directory_path() / "crown_render_snapshot.png";
    // A picture left by an earlier run would pass the size check below.
    std::filesystem::remove(path);
    std::string error;
    if (!renderWorldToPng(world, 120, 200, path.string(), &error)) {
        // Only acceptable reason: no offscreen GL here at all.
        WindowOptions options;
        options.offscreen = true;
        std::string why;
        ASSERT_FALSE(Window::open(options, why)) << "had GL but failed: " << error;
        GTEST_SKIP() << "no offscreen OpenGL 3.3 on this machine: " << error;
    }
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);

    EXPECT_FALSE(renderWorldToPng(world, 120, 200, "/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
}

}  // namespace
#endif
