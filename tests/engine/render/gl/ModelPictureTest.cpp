// Every model recipe of the game, drawn offscreen in a row: each shows up, and the models with
// team parts show the kingdom colour they are painted in. With CROWNLAND_PICTURES set to a
// folder, the picture is kept there as models.png for looking at.
#if CROWNLAND_HAS_GL
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../RenderTestScene.h"
#include "engine/render/ModelLibrary.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/TextLabel.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"

using namespace engine;

namespace {

constexpr int W = 960, H = 540;

TEST(ModelPicture, EveryModelIsDrawnAndTeamPartsTakeTheKingdomColour) {
    WindowOptions options;
    options.width = W;
    options.height = H;
    options.offscreen = true;
    std::string error;
    auto window = Window::open(options, error);
    if (!window) GTEST_SKIP() << "no offscreen OpenGL 3.3 on this machine: " << error;
    auto renderer = GlRenderer::create(error);
    ASSERT_TRUE(renderer) << error;

    ModelLibrary::instance().setRoot(std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets/models");
    const std::vector<std::string> names = ModelLibrary::instance().names();
    ASSERT_GE(names.size(), 12u);

    World world;
    Camera* camera = rendertest::addCameraAndSun(world);
    camera->backgroundColor = {0.24f, 0.56f, 0.78f, 1.0f};
    camera->fieldOfView = 40.0f;
    camera->transform().setPosition({0.0f, 14.0f, -20.0f});
    camera->transform().lookAt({0.0f, 0.0f, 5.0f});
    rendertest::addMeshObject(world, "Ground", rendertest::makeBox({40, 0.2f, 40}),
                              rendertest::makeMaterial({0.62f, 0.86f, 0.45f, 1.0f}), {0, -0.1f, 0});
    const MaterialPtr team = rendertest::makeMaterial({1.0f, 0.0f, 1.0f, 1.0f});

    std::vector<ModelRenderer*> shown;
    // Eight to a row, each scaled to fill its place: a sword is drawn as large as a castle.
    const float spacing = 3.0f;
    int column = 0;
    for (const std::string& name : names) {
        if (name == "sea") continue;  // as wide as the level: it would hide the others
        SceneObject* o = world.createObject(name);
        const int row = column / 8, col = column % 8;
        ++column;
        // Rows go back from the camera; the model faces the camera (its front is +Z), turned
        // a little so that its left side (where a shield faces) shows too.
        o->transform().setPosition({(float(col) - 3.5f) * spacing, 0.0f, float(row) * 3.4f});
        o->transform().setEulerAngles({0.0f, 230.0f, 0.0f});
        auto* model = o->addComponent<ModelRenderer>();
        model->model = name;
        ASSERT_TRUE(model->build()) << name;
        Bounds all = model->built()->joints.front().mesh->bounds;
        for (const Model::Joint& j : model->built()->joints) {
            all.min = glm::min(all.min, j.mesh->bounds.min + j.pivot);
            all.max = glm::max(all.max, j.mesh->bounds.max + j.pivot);
        }
        const glm::vec3 extent = all.max - all.min;
        o->transform().setLocalScale(glm::vec3(2.4f / std::max({extent.x, extent.y, extent.z, 0.1f})));
        // Lifted so that what hangs below its origin (a cape, a shield) stands on the ground.
        o->transform().setPosition(o->transform().position() - glm::vec3(0.0f, std::min(all.min.y, 0.0f), 0.0f) * o->transform().localScale());
        model->setTeamMaterial(team);
        shown.push_back(model);
        if (name == "booster") {  // as the game shows it: its multiplier above it
            auto* label = o->addComponent<TextLabel>();
            label->text = "x2";
            label->size = 0.8f;
            label->offset = {0.0f, 1.5f, 0.0f};
        }
    }
    world.tick(1.0f / 60.0f);

    window->beginFrame();
    renderer->render(world, W, H);
    const std::vector<uint8_t> picture = window->readPixels();
    if (const char* dir = std::getenv("CROWNLAND_PICTURES"))
        writePng((std::filesystem::path(dir) / "models.png").string(), W, H, picture);

    for (ModelRenderer* model : shown) {
        SCOPED_TRACE(model->model);
        EXPECT_TRUE(model->renderers().front()->isVisible);
        // Within the model's box on screen, some pixels must be the painted team colour.
        glm::vec2 lo{float(W), float(H)}, hi{0.0f};
        for (MeshRenderer* r : model->renderers()) {
            const Bounds b = Frustum::transformBounds(r->getComponent<MeshHolder>()->mesh->bounds,
                                                      r->transform().localToWorldMatrix());
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 s = camera->worldToScreenPoint(
                    {c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z}, W, H);
                lo = glm::min(lo, glm::vec2(s));
                hi = glm::max(hi, glm::vec2(s));
            }
        }
        int magenta = 0, changed = 0;
        for (int sy = int(lo.y); sy <= int(hi.y); ++sy)
            for (int x = int(lo.x); x <= int(hi.x); ++x) {
                const int y = H - 1 - sy;
                if (x < 0 || y < 0 || x >= W || y >= H) continue;
                const uint8_t* p = &picture[(size_t(y) * W + size_t(x)) * 4];
                if (p[0] > 120 && p[2] > 120 && p[1] < 60) ++magenta;
                if (std::abs(int(p[0]) - int(0.62f * 255 * 1.0f)) > 40 || p[1] < 150) ++changed;
            }
        EXPECT_GT(changed, 20) << "the model is not drawn";
        if (model->built()->joints.front().hasTeamParts) {
            EXPECT_GT(magenta, 10) << "no team colour";
        }
    }
}

}  // namespace
#endif
