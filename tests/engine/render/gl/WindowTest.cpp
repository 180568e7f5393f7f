/*
 * Checks the offscreen window through what a test can read back: the picture saved as a PNG and
 * the size passed on to input. Both tests draw on the window and renderer that the shared fixture
 * opens for them and are skipped where it can't open them. The coordinate test calls functions of
 * the window class directly, so it needs no GL.
 */
#if CROWNLAND_HAS_GL
#include "engine/render/gl/Window.h"

#include <gtest/gtest.h>

#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "../RenderTestScene.h"
#include "OffscreenTarget.h"
#include "engine/input/InputState.h"

using namespace engine;
using namespace rendertest;

namespace {

using WindowTest = OffscreenTest;

std::filesystem::path tempPng(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("crown_render_") + name + ".png");
}

TEST_F(WindowTest, ScreenshotIsAPngOfTheTargetTopRowFirst) {
    World world;
    addCameraAndSun(world);
    // A box high in the picture only.
    addMeshObject(world, "Box", makeBox({1, 1, 1}), makeMaterial({1, 0, 0, 1}), {0, 2, 0});
    draw(world);
    const auto path = tempPng("screenshot");
    std::string error;
    ASSERT_TRUE(window->saveScreenshot(path.string(), &error)) << error;

    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, Width);
    EXPECT_EQ(h, Height);
    const Camera* camera = Camera::main(world);
    const glm::vec3 boxOnScreen = camera->worldToScreenPoint({0, 2, 0}, Width, Height);
    // worldToScreenPoint counts y from the bottom, so a point at y = 120 of 160 lies in picture
    // row 39.
    const int row = Height - 1 - int(boxOnScreen.y);  // picture rows count from the top
    ASSERT_LT(row, Height / 2);
    const stbi_uc* box = data + (size_t(row) * Width + Width / 2) * 4;
    // The row just as far from the other edge: the box is pure red, so full blue here means it was
    // not drawn there.
    const stbi_uc* mirrored = data + (size_t(Height - 1 - row) * Width + Width / 2) * 4;
    EXPECT_GT(box[0], 150);
    EXPECT_EQ(mirrored[2], 255) << "picture upside down";
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST_F(WindowTest, OffscreenTargetHasTheAskedSizeAndReportsItToInput) {
    EXPECT_TRUE(window->offscreen());
    EXPECT_EQ(window->width(), Width);
    EXPECT_EQ(window->height(), Height);
    InputState input;
    window->pumpEvents(input);
    EXPECT_EQ(input.screenWidth(), Width);
    EXPECT_EQ(input.screenHeight(), Height);
    EXPECT_FALSE(window->quitRequested());
}

TEST(WindowCoordinatesTest, FingersAndMouseMapToPixelsFromTheBottomLeft) {
    EXPECT_EQ(Window::fingerToPixels(0.0f, 0.0f, 540, 960), glm::vec2(0, 960));
    // Fingers come as fractions from the top left: x is 0.25 * 540 = 135, y is (1 - 0.75) * 960 =
    // 240.
    EXPECT_EQ(Window::fingerToPixels(0.25f, 0.75f, 540, 960), glm::vec2(135, 240));
    // A high-DPI window: 270 x 480 points over 540 x 960 pixels.
    EXPECT_EQ(Window::windowToPixels(10, 20, 270, 480, 540, 960), glm::vec2(20, 920));
    // The lower left corner, 480 points down: 960 - 480 * 2 = 0.
    EXPECT_EQ(Window::windowToPixels(0, 480, 270, 480, 540, 960), glm::vec2(0, 0));
}

}  // namespace
#endif
