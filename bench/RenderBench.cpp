// What a busy level costs to draw, offscreen: 8 kingdoms, each with its land, king, castle,
// two towers and 125 soldiers (1,000 in all) built from the game's model recipes, seen from
// the overview camera. Reports the frame time of gathering and drawing, the draw calls, and
// the process's peak memory; a second case also steps the soldiers' walk animation.
#if CROWNLAND_HAS_GL
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelLibrary.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#include "engine/runtime/World.h"
#include "engine/render/RenderTestScene.h"

namespace {

// Kingdoms also sizes the colour table in buildLevel: raising it alone leaves the new kingdoms an
// all-zero colour, and lowering it alone fails to compile. The benchmark names spell out 8 and
// 1000 by hand.
constexpr int Kingdoms = 8, SoldiersPerKingdom = 125;

// The peak belongs to the whole process and never falls, so a benchmark that runs after a bigger
// one reports at least that one's figure.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The model is named before build() and the team material is set after it. A null team leaves the
// model with the materials it was built with. The object is returned so that callers can add an
// Animator.
engine::SceneObject* place(engine::World& world, const std::string& model, glm::vec3 at, float yaw,
                           const engine::MaterialPtr& team) {
    engine::SceneObject* o = world.createObject(model);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0.0f, yaw, 0.0f});
    auto* m = o->addComponent<engine::ModelRenderer>();
    m->model = model;
    m->build();
    if (team) m->setTeamMaterial(team);
    return o;
}

// Builds the same level for every case; animate only decides whether kings and soldiers get an
// Animator. The library's root is set first, as place() builds models by name from then on.
void buildLevel(engine::World& world, bool animate) {
    engine::ModelLibrary::instance().setRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets/models");
    engine::Camera* camera = rendertest::addCameraAndSun(world);
    // The position is set before lookAt, which needs it for the direction. The camera ends up
    // about 51 units from the centre, so the far plane at 300 is well beyond the level.
    camera->transform().setPosition({0.0f, 38.0f, -34.0f});
    camera->transform().lookAt({0.0f, 0.0f, 0.0f});
    camera->farClipPlane = 300.0f;
    rendertest::addMeshObject(world, "Island", rendertest::makeBox({60, 1, 60}),
                              rendertest::makeMaterial({0.62f, 0.86f, 0.45f, 1}), {0, -0.5f, 0});
    const glm::vec4 colours[Kingdoms] = {{0.18f, 0.44f, 0.88f, 1}, {0.85f, 0.25f, 0.18f, 1}, {0.18f, 0.66f, 0.31f, 1},
                                         {0.88f, 0.69f, 0.13f, 1}, {0.55f, 0.25f, 0.75f, 1}, {0.95f, 0.5f, 0.15f, 1},
                                         {0.15f, 0.7f, 0.75f, 1},  {0.9f, 0.35f, 0.6f, 1}};
    for (int k = 0; k < Kingdoms; ++k) {
        // The cast comes before the division, as k / Kingdoms in integers would be 0 for every
        // kingdom. For k = 2 the angle is a quarter turn and home lands at about (0, 0, 18).
        const float a = float(k) / Kingdoms * glm::two_pi<float>();
        const glm::vec3 home{std::cos(a) * 18.0f, 0.0f, std::sin(a) * 18.0f};
        const auto team = rendertest::makeMaterial(colours[k]);
        rendertest::addMeshObject(world, "Land", rendertest::makeBox({9, 0.1f, 9}), team, home + glm::vec3(0, 0.05f, 0));
        place(world, "castle", home, 0.0f, team);
        place(world, "tower", home + glm::vec3(5, 0, 4), 0.0f, team);
        place(world, "tower", home + glm::vec3(-5, 0, -4), 0.0f, team);
        engine::SceneObject* king = place(world, "king", home + glm::vec3(0, 0.1f, -3), 180.0f, team);
        if (animate) king->addComponent<engine::Animator>()->setFloat("speed", 1.0f);
        auto* line = world.createObject("Line")->addComponent<engine::LineRenderer>();
        line->material = team;
        line->width = 0.3f;
        // A snaking line of 80 points: z runs from -4 to 5.48 while the sine goes through about
        // one and a quarter waves, 6 units to each side.
        for (int p = 0; p < 80; ++p) line->addPosition(home + glm::vec3(std::sin(p * 0.1f) * 6.0f, 0.1f, p * 0.12f - 4));
        for (int s = 0; s < SoldiersPerKingdom; ++s) {
            // Rows of 12, with s / 12 a deliberate integer division. The last soldier, s = 124,
            // stands in column 4 of row 10, at (-1.2, 0.1, 3) from home.
            const glm::vec3 at = home + glm::vec3(float(s % 12) * 0.7f - 4.0f, 0.1f, float(s / 12) * 0.7f - 4.0f);
            engine::SceneObject* soldier = place(world, "soldier", at, float(s * 37 % 360), team);
            if (animate) soldier->addComponent<engine::Animator>()->setFloat("speed", 0.5f + float(s % 5) * 0.1f);
        }
    }
    // One step before any measuring, so that the components' start work is not counted in the
    // first timed frame.
    world.tick(1.0f / 60.0f);
}

void drawFrames(benchmark::State& state, bool animate) {
    engine::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.offscreen = true;
    std::string error;
    auto window = engine::Window::open(options, error);
    if (!window) {
        state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
        return;
    }
    {
        // Declared after the window, so the world and then the renderer are destroyed while the
        // window still exists.
        auto renderer = engine::GlRenderer::create(error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::World world;
        buildLevel(world, animate);
        // An untimed first frame, which keeps one-time work of the first draw out of the
        // measurement.
        window->beginFrame();
        renderer->render(world, window->width(), window->height());
        window->present();
        for (auto _ : state) {
            // A fixed step, whatever the real frame time, so the animation advances equally per
            // iteration. It sits inside the timed loop, so the walking case includes the cost of
            // the tick.
            if (animate) world.tick(1.0f / 60.0f);
            window->beginFrame();
            renderer->render(world, window->width(), window->height());
            window->present();  // waits for the GPU: the time is the whole frame's
        }
        const engine::RenderStats& s = renderer->stats();
        state.counters["drawCalls"] = s.drawCalls;
        state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
        state.counters["instancedBatches"] = s.instancedBatches;
        state.counters["items"] = s.items;
        state.counters["triangles"] = double(s.triangles);
        state.counters["objects"] = double(world.objectCount());
        state.counters["peakMB"] = peakMegabytes();
    }
}

// The CPU side alone: finding what to draw, culling, and the per-frame meshes.
void BM_RenderCollectLevel8Kingdoms1000Soldiers(benchmark::State& state) {
    engine::World world;
    buildLevel(world, false);
    engine::RenderCollector collector;
    engine::RenderFrame frame;
    // Needs no window; the aspect ratio matches the 540 by 960 one of the drawing cases. The frame
    // lives outside the loop and is filled again by each pass, so the item count below is the last
    // pass's.
    for (auto _ : state) collector.collect(world, 540.0f / 960.0f, frame);
    state.counters["items"] = double(frame.items.size());
}

void BM_RenderLevel8Kingdoms1000Soldiers(benchmark::State& state) { drawFrames(state, false); }
void BM_RenderLevel8Kingdoms1000SoldiersWalking(benchmark::State& state) { drawFrames(state, true); }

}  // namespace

BENCHMARK(BM_RenderCollectLevel8Kingdoms1000Soldiers)->Unit(benchmark::kMillisecond);
// The drawing cases run for at least about two seconds each, so that slow frames still give enough
// samples.
BENCHMARK(BM_RenderLevel8Kingdoms1000Soldiers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderLevel8Kingdoms1000SoldiersWalking)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif
