/*
 * Opens an offscreen window, has a renderer draw one frame of the world into it and saves the
 * result. Opening, renderer creation and saving all report through `problem`, which is copied to
 * the caller only on failure.
 */
#include "engine/render/gl/WorldSnapshot.h"

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"

namespace engine {

bool renderWorldToPng(World& world, int width, int height, const std::string& path, std::string* error) {
    std::string problem;
    WindowOptions options;
    options.title = "Crownland snapshot";
    options.width = width;
    options.height = height;
    options.offscreen = true;
    auto window = Window::open(options, problem);
    if (!window) {
        if (error) *error = problem;
        return false;
    }
    // Stays false when no renderer could be made, so that failure takes the same way out.
    bool written = false;
    {
        auto renderer = GlRenderer::create(problem);  // freed while the context still lives
        if (renderer) {
            window->beginFrame();
            renderer->render(world, window->width(), window->height());
            written = window->saveScreenshot(path, &problem);
        }
    }
    if (!written && error) *error = problem;
    return written;
}

} // namespace engine
