#pragma once
// Opens an offscreen GL target and a renderer for a test, or skips the test saying why.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"

namespace rendertest {

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int Width = 90;
    static constexpr int Height = 160;

    void SetUp() override { openWindow(Width, Height); }
    // An offscreen window of that size and a renderer for it; skips the test without GL.
    void openWindow(int width, int height) {
        engine::WindowOptions options;
        options.width = width;
        options.height = height;
        options.offscreen = true;
        std::string error;
        window = engine::Window::open(options, error);
        if (!window) GTEST_SKIP() << "no offscreen OpenGL 3.3 on this machine: " << error;
        renderer = engine::GlRenderer::create(error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();  // before its context goes
        window.reset();
    }

    std::vector<uint8_t> draw(engine::World& world) {
        window->beginFrame();
        renderer->render(world, window->width(), window->height());
        return window->readPixels();
    }
    // x from the left, y from the top, as in the picture.
    static glm::vec4 pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(y) * Width + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderer> renderer;
};

}  // namespace rendertest
