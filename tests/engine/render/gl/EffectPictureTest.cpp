// Effects as the window shows them, offscreen: a line is a ribbon on the ground in its
// material's colour, a trail narrows behind its object, particles show as small solids, and a
// text label faces the camera in its colour, readable from the front.
#if CROWNLAND_HAS_GL
#include <gtest/gtest.h>

#include "../RenderTestScene.h"
#include "OffscreenTarget.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using namespace rendertest;

namespace {

// Adds a top-down scene and a lookup by world position to the offscreen fixture, so the cases can
// ask what colour shows at a place instead of working out pixels.
class EffectPicture : public OffscreenTest {
protected:
    // Looking straight down on a white ground from 10 above: x right, z up the picture.
    Camera* topDown(World& world) {
        // Shadows are off so that nothing darkens the ground or the effects being sampled.
        Camera* camera = addCameraAndSun(world, false);
        camera->transform().setPosition({0, 10, 0});
        camera->transform().setEulerAngles({90, 0, 0});
        // The slab is 0.2 thick and centred at -0.1, which puts its top at y = 0, the height the
        // effects are sampled at.
        addMeshObject(world, "Ground", makeBox({40, 0.2f, 40}), makeMaterial({1, 1, 1, 1}), {0, -0.1f, 0});
        return camera;
    }
    glm::vec4 at(const std::vector<uint8_t>& picture, const Camera& camera, glm::vec3 world) {
        const glm::vec3 s = camera.worldToScreenPoint(world, Width, Height);
        // Screen points and picture rows run in opposite vertical directions, hence the flip. The
        // point must lie inside the picture, as nothing here clamps it.
        return pixel(picture, int(s.x), Height - 1 - int(s.y));
    }
    // The limits on green and blue rule out the white ground and the blue background, while the
    // low bar for red leaves room for shading.
    static bool reddish(const glm::vec4& p) { return p.r > 120 && p.g < 60 && p.b < 60; }
};

TEST_F(EffectPicture, ALineIsARibbonOnTheGroundInItsColour) {
    World world;
    Camera* camera = topDown(world);
    auto* line = world.createObject("Line")->addComponent<LineRenderer>();
    line->material = makeMaterial({1, 0, 0, 1});
    line->width = 0.6f;
    // An L with its corner at (-2, 0, 2); the origin lies 2 from both legs, well outside the half
    // width of 0.3.
    for (glm::vec3 p : {glm::vec3(-2, 0, -3), glm::vec3(-2, 0, 2), glm::vec3(2, 0, 2)}) line->addPosition(p);
    const auto picture = draw(world);
    EXPECT_TRUE(reddish(at(picture, *camera, {-2, 0, 0})));
    EXPECT_TRUE(reddish(at(picture, *camera, {0, 0, 2})));
    EXPECT_TRUE(reddish(at(picture, *camera, {-2, 0, 2}))) << "the mitred corner is filled";
    EXPECT_FALSE(reddish(at(picture, *camera, {0, 0, 0})));
    EXPECT_FALSE(reddish(at(picture, *camera, {-2, 0, -3.6f}))) << "no further than its end";

    line->setEnabled(false);
    EXPECT_FALSE(reddish(at(draw(world), *camera, {-2, 0, 0})));
}

TEST_F(EffectPicture, TrailsAndParticlesShowWhereTheyAre) {
    World world;
    Camera* camera = topDown(world);
    SceneObject* runner = world.createObject("Runner");
    auto* trail = runner->addComponent<TrailRenderer>();
    trail->material = makeMaterial({1, 0, 0, 1});
    trail->width = 1.0f;
    trail->time = 2.0f;
    // The runner goes from x = -3 to 3 in 31 ticks, about one second. That is half the trail's
    // time, so the points along the way have not yet expired and the ribbon is still wide at x =
    // 0.
    for (int i = 0; i <= 30; ++i) {
        runner->transform().setPosition({-3.0f + 0.2f * float(i), 0.05f, -2.0f});
        world.tick(1.0f / 30.0f);
    }
    SceneObject* sparks = world.createObject("Sparks");
    sparks->transform().setPosition({0, 0.5f, 2});
    auto* ps = sparks->addComponent<ParticleSystem>();
    ps->material = makeMaterial({0, 0.8f, 0, 1});
    // No speed and no gravity keep the particles at their place, where one sample can find them.
    ps->startSpeed = 0.0f;
    ps->gravity = 0.0f;
    ps->startSize = 1.0f;
    ps->startLifetime = 10.0f;
    ps->emit(5);
    const auto picture = draw(world);
    EXPECT_TRUE(reddish(at(picture, *camera, {2.5f, 0, -2})));
    EXPECT_TRUE(reddish(at(picture, *camera, {0, 0, -2})));
    // Sampled at the particles' own height: the view has perspective, so away from the centre the
    // ground point below them falls on another pixel.
    const glm::vec4 spark = at(picture, *camera, {0, 0.5f, 2});
    EXPECT_GT(spark.g, 120);
    EXPECT_LT(spark.r, 60);
}

TEST_F(EffectPicture, ATextLabelFacesTheCameraInItsColour) {
    if (!FontAtlas::shared()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    World world;
    Camera* camera = addCameraAndSun(world, false);  // at (0, 0, -5) looking along +Z
    SceneObject* o = world.createObject("Booster");
    auto* label = o->addComponent<TextLabel>();
    label->text = "x2";
    label->color = {1, 0, 0, 1};
    label->size = 2.0f;
    // Counts over the whole picture, because where each glyph's strokes land depends on the font.
    auto count = [&](const std::vector<uint8_t>& picture) {
        int red = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) red += reddish(pixel(picture, x, y));
        return red;
    };
    const int front = count(draw(world));
    EXPECT_GT(front, 100) << "the glyphs are drawn";
    // Seen from the side, the label turns with the camera: as much text shows.
    camera->transform().setPosition({-5, 0, 0});
    camera->transform().setEulerAngles({0, 90, 0});
    const int side = count(draw(world));
    // Both cameras stand 5 from the label, so its size in the picture should match. A fifth of the
    // count allows for edge pixels: 1000 in front accepts 800 to 1200 from the side.
    EXPECT_NEAR(side, front, front / 5);
    label->text.clear();
    EXPECT_EQ(count(draw(world)), 0);
}

}  // namespace
#endif
