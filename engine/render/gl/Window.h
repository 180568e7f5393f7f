#pragma once
// The SDL window with its OpenGL 3.3 core context, or an offscreen picture of a fixed size
// (SDL's offscreen video driver on EGL, drawing into a framebuffer object). Feeds the raw
// input state from SDL's events.
//
// Frame: pumpEvents(input); beginFrame(); draw; [readPixels / saveScreenshot]; present().
// GL objects made while a window is open belong to its context: free them before it closes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace engine {

class InputState;

struct WindowOptions {
    std::string title = "Crownland";
    int width = 540;    // pixels; phone portrait by default
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    // Draw into a hidden framebuffer of width x height (forces SDL's offscreen driver).
    // Also chosen when SDL_VIDEODRIVER=offscreen is set.
    bool offscreen = false;
};

class Window {
public:
    // Null, with `error` saying why, when there is no display or no OpenGL 3.3 (the caller
    // may then run headless). Never exits or throws for that.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawing target in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool offscreen() const { return offscreen_; }
    // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for logs.
    const std::string& glDescription() const { return glDescription_; }

    void makeCurrent();
    // Binds the drawing target and sets the viewport to it.
    void beginFrame();
    // Shows the picture (swaps buffers); offscreen, only waits for drawing to finish.
    void present();

    // Starts the input frame (input.beginFrame()) and feeds it this frame's SDL events:
    // fingers first; the mouse (button and position) only while no finger is down, and never
    // SDL's mouse events made up from touches; arrows, WASD, digits, space, escape, return;
    // the window's size. Notes a quit request.
    void pumpEvents(InputState& input);
    bool quitRequested() const { return quitRequested_; }

    // The current target's pixels as RGBA bytes, top row first (as in a picture file).
    std::vector<uint8_t> readPixels() const;
    bool saveScreenshot(const std::string& path, std::string* error = nullptr) const;

    // SDL gives fingers in 0..1 from the top left; the input state wants pixels from the
    // bottom left.
    static glm::vec2 fingerToPixels(float x, float y, int width, int height);
    // Window coordinates (top left, in window points) to target pixels (bottom left).
    static glm::vec2 windowToPixels(int x, int y, int windowWidth, int windowHeight, int width,
                                    int height);

private:
    Window() = default;
    bool create(const WindowOptions& options, std::string& error);
    bool createTarget(std::string& error);
    void refreshSize();
    int fingerIndex(int64_t fingerId, bool create);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;   // SDL_GLContext
    bool videoStarted_ = false;
    bool offscreen_ = false;
    int width_ = 0, height_ = 0;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;  // offscreen target
    std::string glDescription_;
    bool quitRequested_ = false;
    std::map<int64_t, int> fingers_;  // SDL finger id -> our touch id while down
    int nextFinger_ = 1;
};

} // namespace engine
