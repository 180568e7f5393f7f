/*
 * Draws small worlds offscreen and checks the result both by pixels read back and by the
 * renderer's counters. Each case builds its own World, calls draw(), and then reads stats(), which
 * describe the latest draw and not a sum: drawing an unchanged mesh again reports no uploads.
 * Changes made to the world between two draws must show in the next picture. Colours that pass
 * through lighting are checked against loose limits, while the clear colour and the counters must
 * match exactly.
 */
#if CROWNLAND_HAS_GL
#include "engine/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include "../RenderTestScene.h"
#include "OffscreenTarget.h"

using namespace engine;
using namespace rendertest;

namespace {

using GlRendererTest = OffscreenTest;

TEST_F(GlRendererTest, LitRedBoxOverTheClearColour) {
    World world;
    addCameraAndSun(world);
    MeshRenderer* box = addMeshObject(world, "Box", makeBox(), makeMaterial({1, 0, 0, 1}));
    const auto picture = draw(world);

    const glm::vec4 centre = pixel(picture, Width / 2, Height / 2);
    EXPECT_GT(centre.r, 180) << "the sun-facing side should be lit well above ambient";
    EXPECT_LT(centre.g, 40);
    EXPECT_LT(centre.b, 40);
    const glm::vec4 corner = pixel(picture, 1, 1);
    // The clear colour is not lit, so it must come back exactly.
    EXPECT_EQ(corner, glm::vec4(0, 0, 255, 255));
    EXPECT_TRUE(box->isVisible);
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    // Six faces of two triangles each.
    EXPECT_EQ(renderer->stats().triangles, 12);

    // With the sun off, only the ambient light remains on the same face.
    world.findComponent<DirectionalLight>()->intensity = 0.0f;
    const glm::vec4 ambientOnly = pixel(draw(world), Width / 2, Height / 2);
    EXPECT_LT(ambientOnly.r, centre.r * 0.6f);
    EXPECT_GT(ambientOnly.r, 20);
}

TEST_F(GlRendererTest, FloatingBoxShadowsTheGroundBesideIt) {
    World world;
    Camera* camera = addCameraAndSun(world);
    // Looking straight down; the sun slants 45 degrees towards +X, so the shadow of a box
    // 2 above the ground falls 2 to its right, clear of the box in the picture.
    camera->transform().setPosition({0, 12, 0});
    camera->transform().setEulerAngles({90, 0, 0});
    world.find("Sun")->transform().setRotation(lookRotation(glm::normalize(glm::vec3(1, -1, 0))));
    addMeshObject(world, "Ground", makeBox({40, 0.2f, 40}), makeMaterial({1, 1, 1, 1}), {0, -0.1f, 0});
    addMeshObject(world, "Box", makeBox({1, 1, 1}), makeMaterial({0, 1, 0, 1}), {0, 2, 0});
    const auto picture = draw(world);
    // The ground casts as well as the box, and their meshes differ, so they cannot share a call.
    EXPECT_EQ(renderer->stats().shadowDrawCalls, 2);

    auto groundPixel = [&](float x) {
        const glm::vec3 p = camera->worldToScreenPoint({x, 0, 0}, Width, Height);
        return pixel(picture, int(p.x), Height - 1 - int(p.y));
    };
    // Seen from 12 up, the box's top at 2.5 hides the ground only to about x = 0.63, so neither
    // sample lands on the box itself.
    const glm::vec4 shaded = groundPixel(2.0f), sunny = groundPixel(-2.0f);
    EXPECT_GT(sunny.r, 200);
    EXPECT_LT(shaded.r, sunny.r * 0.8f) << "no shadow where the box blocks the sun";
    EXPECT_GT(shaded.r, 60) << "a shadow keeps the ambient light";
}

TEST_F(GlRendererTest, ReuploadsAMeshWhenItsRevisionMovesAndFreesItWhenGone) {
    World world;
    addCameraAndSun(world);
    MeshPtr mesh = makeBox();
    MeshRenderer* box = addMeshObject(world, "Box", mesh, makeMaterial({1, 0, 0, 1}));
    draw(world);
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    draw(world);
    EXPECT_EQ(renderer->stats().meshUploads, 0) << "an unchanged mesh stays on the GPU";

    // Shift the box to the picture's right edge, in place.
    for (auto& v : mesh->vertices) v.x += 1.6f;
    mesh->recalculateBounds();
    // The vertices were edited in place, so the mesh pointer is the same as before; the moved
    // revision is what tells the renderer to upload again. The box now spans x from 0.6 to 2.6 and
    // leaves the centre of the picture clear.
    mesh->markChanged();
    const auto moved = draw(world);
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    EXPECT_EQ(pixel(moved, Width / 2, Height / 2), glm::vec4(0, 0, 255, 255)) << "old shape still drawn";
    EXPECT_GT(pixel(moved, Width - 3, Height / 2).r, 150) << "new shape not drawn";

    box->object().getComponent<MeshHolder>()->clearMesh();
    // The holder and this test both own the mesh, so both must let go before the next draw can
    // drop its GPU copy.
    mesh.reset();
    draw(world);
    EXPECT_EQ(renderer->stats().cachedMeshes, 0);
    EXPECT_EQ(renderer->stats().drawCalls, 0);
}

TEST_F(GlRendererTest, IdenticalCubesDrawInstancedOnePerMaterial) {
    World world;
    Camera* camera = addCameraAndSun(world);
    camera->transform().setPosition({0, 30, -30});
    camera->transform().lookAt({0, 0, 0});
    MeshPtr cube = makeBox({0.5f, 0.5f, 0.5f});
    auto red = makeMaterial({1, 0, 0, 1}), green = makeMaterial({0, 1, 0, 1});
    // Every tenth cube is green, so 10 green and 90 red share one mesh: two batches by material,
    // and 100 times 12 triangles.
    for (int i = 0; i < 100; ++i)
        addMeshObject(world, "Soldier", cube, i % 10 == 0 ? green : red,
                      {float(i % 10) * 1.5f - 7.0f, 0.25f, float(i / 10) * 1.5f - 7.0f});
    draw(world);
    const RenderStats& stats = renderer->stats();
    EXPECT_EQ(stats.visibleItems, 100);
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.instancedBatches, 2);
    EXPECT_EQ(stats.triangles, 1200);
    EXPECT_EQ(stats.shadowDrawCalls, 1) << "shadows batch by mesh alone";
}

TEST_F(GlRendererTest, TransparentItemsBlendFrontFacesOnlyOverWhatIsBehind) {
    World world;
    addCameraAndSun(world);
    addMeshObject(world, "Box", makeBox(), makeMaterial({1, 0, 0, 1}));
    auto glass = makeMaterial({1, 1, 1, 0.5f}, true);
    // Unlit, so the glass adds plain white whatever the sun does.
    glass->unlit = true;
    // A closed glass slab before the box: one layer of glass, not its back face as well.
    addMeshObject(world, "Glass", makeBox({1, 1, 0.1f}), glass, {0, 0, -2});
    glm::vec4 centre = pixel(draw(world), Width / 2, Height / 2);
    EXPECT_GT(centre.r, 200);
    // Half of 255 is about 128, plus half of the red box's small green value. Blending the back
    // face too would give roughly 190, outside the tolerance.
    EXPECT_NEAR(centre.g, 135, 20) << "half white over red, once";
    EXPECT_EQ(renderer->stats().drawCalls, 2);

    // A single pane facing away from the camera is not seen.
    MeshPtr pane = makeBox({1, 1, 0.1f});
    auto& tris = pane->subMeshes[0];
    // makeBox writes six indices a face, axis by axis with the negative side first, so the last
    // six of its 36, from 30 on, are the +Z face. The camera looks along +Z and sees that face
    // from behind.
    tris.assign(tris.begin() + 30, tris.end());  // the +Z face only
    world.find("Glass")->getComponent<MeshHolder>()->setMesh(pane);
    centre = pixel(draw(world), Width / 2, Height / 2);
    EXPECT_LT(centre.g, 40);
}

TEST_F(GlRendererTest, NoCameraClearsBlackAndDrawsNothing) {
    World world;
    addMeshObject(world, "Box", makeBox(), makeMaterial({1, 0, 0, 1}));
    const auto picture = draw(world);
    // The background colour belongs to the camera, so without one the picture falls back to opaque
    // black, even though a box stands at the origin.
    EXPECT_EQ(pixel(picture, Width / 2, Height / 2), glm::vec4(0, 0, 0, 255));
    EXPECT_EQ(renderer->stats().drawCalls, 0);
}

}  // namespace
#endif
