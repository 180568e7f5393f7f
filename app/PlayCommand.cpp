#include "PlayCommand.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "SimCommand.h"
#include "engine/assets/AssetCatalog.h"
#include "engine/input/InputState.h"
#include "engine/runtime/Log.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/runtime/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPresenter.h"
#include "game/sim/SimDriver.h"

#ifdef CROWNLAND_HAS_GL
#include "engine/audio/AudioMixer.h"
#include "engine/audio/sdl/AudioDevice.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "web/WebPage.h"
#endif

namespace {

constexpr const char* kUsage = "usage: crownland play [--level N] [--profile DIR] [--cohort NAME] [--size WxH] [--start]\n";

struct PlayOptions {
    game::SimOptions game;  // boot settings shared with the headless driver
    int width = 540;
    int height = 960;
    bool start = false;
};

bool parseInt(const std::string& text, int& out) { return game::SimOptions::ParseWhole(text, out); }

bool parse(const std::vector<std::string>& args, PlayOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        const bool hasValue = i + 1 < args.size();
        if (flag == "--start") {
            o.start = true;
        } else if (flag == "--level" || flag == "--profile" || flag == "--cohort" || flag == "--size" || flag == "--assets") {
            if (!hasValue) {
                error = flag + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (flag == "--level") {
                int n = 0;
                if (!parseInt(value, n) || n < 1) {
                    error = "--level wants a whole number from 1, not \"" + value + "\"";
                    return false;
                }
                o.game.level = n;
            } else if (flag == "--profile") {
                o.game.profile = value;
            } else if (flag == "--cohort") {
                o.game.cohort = value;
            } else if (flag == "--assets") {
                o.game.assets = value;
            } else {
                const size_t x = value.find('x');
                int w = 0, h = 0;
                if (x == std::string::npos || !parseInt(value.substr(0, x), w) || !parseInt(value.substr(x + 1), h) ||
                    w < 64 || h < 64 || w > 8192 || h > 8192) {
                    error = "--size wants WIDTHxHEIGHT in pixels (64 to 8192), not \"" + value + "\"";
                    return false;
                }
                o.width = w;
                o.height = h;
            }
        } else {
            error = "unknown option \"" + flag + "\"";
            return false;
        }
    }
    return true;
}

#ifdef CROWNLAND_HAS_GL
// The window's game, one frame at a time: a desktop loops over frame(); a browser calls it
// from its own animation frames.
struct PlaySession {
    PlayOptions options;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<engine::AudioDevice> audio;
    std::unique_ptr<game::SimDriver> game;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    bool started = false;
    int exitCode = 0;

    // False when the session is over (exitCode says how).
    bool frame() {
        if (window->quitRequested()) return false;
        engine::World& world = game->world();
        engine::InputState& input = engine::InputState::global();
        window->pumpEvents(input);
        const auto now = std::chrono::steady_clock::now();
        // A stalled frame (window dragged, debugger, hidden tab) counts as at most a tenth of a second.
        const float dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        // The headless on-screen test sees what this window shows.
        if (auto* seen = world.system<engine::VisibilitySystem>(); seen && window->height() > 0)
            seen->aspect = float(window->width()) / float(window->height());
        world.tick(dt);
        if (!world.lastSceneError().empty()) {
            std::fprintf(stderr, "crownland play: %s\n", world.lastSceneError().c_str());
            exitCode = 2;
            return false;
        }
        if (options.start && !started) {
            // Pressed as a finger would press the start control; a level without one starts directly.
            if (game::Level* level = game::Level::current(); level && level->isStarted()) {
                if (game::LevelPresenter* ui = game::LevelPresenter::active()) ui->StartTapped();
                else level->StartPlaying();
                started = true;
            }
        }
        window->beginFrame();
        renderer->render(world, window->width(), window->height());
        window->present();  // waits for vsync on a desktop
        return true;
    }

    ~PlaySession() {
        renderer.reset();  // its GL objects go while the context is still there
    }
};
#endif

} // namespace

int PlayCommand::run(const std::vector<std::string>& args) {
    PlayOptions options;
    options.game.assets = engine::AssetCatalog::defaultRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets");
    std::string problem;
    if (!parse(args, options, problem)) {
        std::fprintf(stderr, "crownland play: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
#ifdef CROWNLAND_HAS_GL
    // A browser keeps calling the session after run() returns: it lives on the heap.
    auto session = std::make_unique<PlaySession>();
    engine::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    session->window = engine::Window::open(windowOptions, problem);
    if (!session->window) {
#ifdef __EMSCRIPTEN__
        web::WebPage::fail("This browser cannot draw the game (" + problem + ").");
        return 1;
#else
        std::fprintf(stderr, "crownland play: no window (%s); playing the headless demo instead\n", problem.c_str());
        return SimCommand::demo(options.game);
#endif
    }
    session->renderer = engine::GlRenderer::create(problem);
    if (!session->renderer) {
        std::fprintf(stderr, "crownland play: %s\n", problem.c_str());
        return 1;
    }
    engine::Log::info("[Play] " + session->window->glDescription());

    // Before the game boots, so that its sounds are made for a listener; without a device the
    // game plays silent.
    std::string audioProblem;
    session->audio = engine::AudioDevice::open(engine::AudioMixer::global(), audioProblem);
    if (!session->audio) engine::Log::info("[Play] no sound: " + audioProblem);

    // The player's own progress, unless another profile folder is given.
    if (options.game.profile.empty()) options.game.profile = engine::KeyValueStore::defaultFolder().string();
    session->options = options;
    session->game = std::make_unique<game::SimDriver>(options.game);
    if (int code = session->game->boot()) {
        std::fprintf(stderr, "crownland play: %s\n", session->game->error().c_str());
        return code;
    }
#ifdef __EMSCRIPTEN__
    web::WebPage::watchStore();
    // The browser draws at its own pace; the session lives as long as the page.
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* s = static_cast<PlaySession*>(arg);
            if (!s->frame()) {
                emscripten_cancel_main_loop();
                web::WebPage::fail("The game stopped (code " + std::to_string(s->exitCode) + ").");
                return;
            }
            web::WebPage::publish(s->game->world());
        },
        session.release(), 0, 1);
    return 0;
#else
    while (session->frame()) {}
    return session->exitCode;
#endif
#else
    std::fprintf(stderr, "crownland play: this build has no window; playing the headless demo instead\n");
    return SimCommand::demo(options.game);
#endif
}
