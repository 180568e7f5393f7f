/*
 * Brings up SDL video, a GL context and either an on-screen window or a framebuffer object, then
 * turns SDL events into pixel-space input. Setup runs in one fixed order (driver choice, video,
 * attributes, window, context, drawing target), and a failure at any step leaves the partly built
 * object for its destructor to undo. The pixel size kept here is shared state: it sets the
 * viewport, scales touches and mouse positions, and sizes the readback. The finger map links
 * events across frames and also decides whether the mouse is listened to.
 */
#include "engine/render/gl/Window.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <SDL2/SDL.h>
#include "engine/render/gl/GlApi.h"

#include "engine/input/InputState.h"
#include "engine/render/PngWriter.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

// SDL returns null while video is not initialized, which counts as no match.
bool driverIs(const char* name) {
    const char* current = SDL_GetCurrentVideoDriver();
    return current && std::strcmp(current, name) == 0;
}

// On false, key is left unwritten, so a caller may read it only after a true result.
bool mapKey(SDL_Keycode code, InputState::Key& key) {
    using K = InputState::Key;
    switch (code) {
    case SDLK_LEFT: key = K::Left; return true;
    case SDLK_RIGHT: key = K::Right; return true;
    case SDLK_UP: key = K::Up; return true;
    case SDLK_DOWN: key = K::Down; return true;
    case SDLK_w: key = K::W; return true;
    case SDLK_a: key = K::A; return true;
    case SDLK_s: key = K::S; return true;
    case SDLK_d: key = K::D; return true;
    case SDLK_SPACE: key = K::Space; return true;
    case SDLK_ESCAPE: key = K::Escape; return true;
    case SDLK_p: key = K::P; return true;
    case SDLK_m: key = K::M; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = K::Return; return true;
    default: break;
    }
    // Relies on the digits being consecutive in both enums: SDLK_7 - SDLK_0 is 7, which lands
    // seven places after Digit0.
    if (code >= SDLK_0 && code <= SDLK_9) {
        key = static_cast<K>(static_cast<int>(K::Digit0) + (code - SDLK_0));
        return true;
    }
    return false;
}

// Mesa's driver sets up process-wide state once and keeps it in its own globals; SDL unloads
// EGL (and with it the driver) when the last GL window closes, which strands that state
// (leak checkers report it) and makes the next window load LLVM again. So the driver, once
// loaded, stays for the life of the process.
void keepGlDriverLoaded() {
#if defined(__linux__)
    // RTLD_NOLOAD makes dlopen find only a library that is already in the process, and
    // RTLD_NODELETE then pins it, so the returned handle need not be kept. Returning 0 continues
    // the walk through the remaining libraries.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

// Flips y while scaling: in a 540 x 960 target, a finger at (0.25, 0.1) becomes (135, 864), near
// the top because y now grows upward.
glm::vec2 Window::fingerToPixels(float x, float y, int width, int height) {
    return {x * float(width), (1.0f - y) * float(height)};
}

// The scale is applied before the flip, since height is in pixels and y in points. With a 540 x
// 960 window on 1080 x 1920 pixels, (100, 200) becomes (200, 1920 - 400) = (200, 1520). A zero
// window size falls back to a scale of 1 instead of dividing by zero.
glm::vec2 Window::windowToPixels(int x, int y, int windowWidth, int windowHeight, int width,
                                 int height) {
    // High-DPI windows have more pixels than window points.
    const float sx = windowWidth > 0 ? float(width) / float(windowWidth) : 1.0f;
    const float sy = windowHeight > 0 ? float(height) / float(windowHeight) : 1.0f;
    return {float(x) * sx, float(height) - float(y) * sy};
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    // Owned from the start, so when create() fails halfway the destructor releases whatever was
    // already made.
    std::unique_ptr<Window> window(new Window());
    if (!window->create(options, error)) return nullptr;
    return window;
}

bool Window::create(const WindowOptions& options, std::string& error) {
    const char* envDriver = std::getenv("SDL_VIDEODRIVER");
    const bool askedOffscreen =
        options.offscreen || (envDriver && std::strcmp(envDriver, "offscreen") == 0);
    // The driver is picked when video starts, so the hint is useful only before that. If video
    // already runs on another driver, the check further down reports it.
    if (askedOffscreen && !SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Touches are fed as touches; SDL's pretend mouse would make every tap a click too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Set only after a successful init, so the destructor's SDL_QuitSubSystem balances exactly
    // this call in SDL's reference count.
    videoStarted_ = true;
    // SDL falls back to its offscreen driver when there is no display; a window nobody can
    // see is not what a player asked for.
    if (!askedOffscreen && (driverIs("offscreen") || driverIs("dummy"))) {
        error = "no display (SDL found only its offscreen video driver)";
        return false;
    }
    if (askedOffscreen && !driverIs("offscreen")) {
        error = std::string("offscreen video driver unavailable (video already runs on ") +
                (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "nothing") + ")";
        return false;
    }
    offscreen_ = askedOffscreen;

#if defined(__EMSCRIPTEN__)
    // WebGL 2, the browser's OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // GL attributes must be set before SDL_CreateWindow, because the window's pixel format is
    // chosen from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (offscreen_)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    // Zero or negative sizes fall back one by one: a width of 0 with a height of 700 gives 540 x
    // 700.
    const int w = options.width > 0 ? options.width : 540;
    const int h = options.height > 0 ? options.height : 960;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
#if defined(__EMSCRIPTEN__)
        error = std::string("no WebGL 2 context: ") + SDL_GetError();
#else
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
#endif
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Must follow context creation, because the walk can only pin a driver that is already loaded.
    keepGlDriverLoaded();
    // The version packs major and minor as tens and units: 33 is 3.3, and 32 would be reported as
    // "3.2".
    if (gl::isDesktop() && gl::version() < 33) {
        error = "OpenGL 3.3 needed, found " + std::to_string(gl::version() / 10) + "." +
                std::to_string(gl::version() % 10);
        return false;
    }
    glDescription_ = std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                     ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Offscreen turns the swap interval off whatever the vsync option says, as no buffers are
    // swapped there.
    SDL_GL_SetSwapInterval(options.vsync && !offscreen_ ? 1 : 0);

    if (offscreen_) {
        // Offscreen, the requested size is the pixel size for good. On screen it is only window
        // points, so SDL is asked for the real drawable size.
        width_ = w;
        height_ = h;
        if (!createTarget(error)) return false;
    } else {
        refreshSize();
    }
    return true;
}

// Needs the context current and width_ and height_ already set, as both buffers take their storage
// size from them. On failure the names stay in the members for the destructor to delete.
bool Window::createTarget(std::string& error) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "offscreen framebuffer incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

Window::~Window() {
    if (context_) {
        // GL names can only be deleted in their own context, so it is made current first and
        // released before being destroyed. The window goes after its context, and video last.
        SDL_GL_MakeCurrent(window_, context_);
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
        if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

// Offscreen has no drawable to ask about and keeps its fixed size. The floor of 1 keeps later
// viewport, scaling and readback sizes non-zero when the drawable has no area.
void Window::refreshSize() {
    if (offscreen_) return;
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (width_ < 1) width_ = 1;
    if (height_ < 1) height_ = 1;
}

void Window::beginFrame() {
    makeCurrent();
    // On screen framebuffer_ stays 0, which is the window's own framebuffer, so one call serves
    // both modes.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void Window::present() {
    if (offscreen_)
        glFinish();
    else
        SDL_GL_SwapWindow(window_);
}

// Ids start at 1, which leaves 0 free to mean an unknown finger. They are not reused: after
// fingers 1 and 2, lifting the first and pressing again gives 3. A second down for a finger still
// in the map returns its existing id.
int Window::fingerIndex(int64_t fingerId, bool create) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) return it->second;
    if (!create) return 0;
    const int id = nextFinger_++;
    fingers_[fingerId] = id;
    return id;
}

void Window::pumpEvents(InputState& input) {
    input.beginFrame();
    // The size is refreshed before polling because finger and mouse positions are scaled by it.
    refreshSize();
    input.setScreenSize(width_, height_);
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: quitRequested_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED) {
                // Updated inside the loop so that events later in the same queue are converted
                // with the new size.
                refreshSize();
                input.setScreenSize(width_, height_);
                SDL_GetWindowSize(window_, &windowW, &windowH);
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                input.focusLost();
            break;
        case SDL_APP_WILLENTERBACKGROUND: input.focusLost(); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& f = event.tfinger;
            const glm::vec2 at = fingerToPixels(f.x, f.y, width_, height_);
            // Only a press may create an id; motion and release just look one up.
            const int id = fingerIndex(f.fingerId, event.type == SDL_FINGERDOWN);
            if (id == 0) break;  // a finger that went down before we looked
            if (event.type == SDL_FINGERDOWN) input.touchDown(id, at);
            else if (event.type == SDL_FINGERMOTION) input.touchMove(id, at);
            else {
                input.touchUp(id, at);
                // Erased only after the release is reported. Once the map is empty, the mouse is
                // heard again.
                fingers_.erase(f.fingerId);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !fingers_.empty()) break;
            input.mousePosition(windowToPixels(event.motion.x, event.motion.y, windowW, windowH, width_, height_));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            // Only presses are ignored while a finger is down. A release still goes through, so a
            // button pressed before the touch does not stay held.
            if (!fingers_.empty() && event.type == SDL_MOUSEBUTTONDOWN) break;
            // The position goes first, so the button change is reported at the place of the click
            // even without a preceding motion event.
            input.mousePosition(windowToPixels(event.button.x, event.button.y, windowW, windowH, width_, height_));
            input.mouseButton(event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            InputState::Key key;
            // Auto-repeat is dropped, so holding a key reports a single press. The order of the
            // test matters too: key has a value only once mapKey succeeds.
            if (event.key.repeat == 0 && mapKey(event.key.keysym.sym, key))
                input.key(key, event.type == SDL_KEYDOWN);
            break;
        }
        default: break;
        }
    }
}

// Needs the context current, and leaves framebuffer_ bound for reading. At 540 x 960 a row is 2160
// bytes and the result 2,073,600.
std::vector<uint8_t> Window::readPixels() const {
    const size_t row = size_t(width_) * 4u;
    std::vector<uint8_t> bottomUp(row * size_t(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // The back buffer's contents are undefined after a swap, so an on-screen picture must be read
    // before present().
    if (!offscreen_) glReadBuffer(GL_BACK);
    // Packs rows without padding whatever alignment was set earlier, matching the row size
    // computed above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // GL returns the bottom row first, so rows are copied in reverse: with a height of 960, output
    // row 0 comes from row 959.
    for (int y = 0; y < height_; ++y)
        std::memcpy(topDown.data() + size_t(y) * row, bottomUp.data() + size_t(height_ - 1 - y) * row, row);
    return topDown;
}

bool Window::saveScreenshot(const std::string& path, std::string* error) const {
    return writePng(path, width_, height_, readPixels(), error);
}

} // namespace engine
