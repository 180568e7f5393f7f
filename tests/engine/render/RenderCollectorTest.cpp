#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/VisibilitySystem.h"
#include "RenderTestScene.h"

using namespace engine;
using namespace rendertest;

namespace {

TEST(RenderCollectorTest, CullsByViewAndMarksVisibility) {
    World world;
    addCameraAndSun(world);
    auto box = makeBox();
    auto red = makeMaterial({1, 0, 0, 1});
    MeshRenderer* ahead = addMeshObject(world, "Ahead", box, red, {0, 0, 0});
    MeshRenderer* behind = addMeshObject(world, "Behind", box, red, {0, 0, -20});
    MeshRenderer* wide = addMeshObject(world, "FarRight", box, red, {40, 0, 0});
    // A big box whose centre is out of view but whose side reaches into it.
    MeshRenderer* edge = addMeshObject(world, "Edge", makeBox({10, 2, 2}), red, {5, 0, 0});
    MeshRenderer* ghost = addMeshObject(world, "NoShadowBehind", box, red, {0, 0, -20});
    ghost->castShadows = false;
    behind->isVisible = true;  // stale from an earlier frame

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(world, 9.0f / 16.0f, frame);
    ASSERT_TRUE(frame.hasCamera);
    EXPECT_TRUE(ahead->isVisible);
    EXPECT_FALSE(behind->isVisible);
    EXPECT_FALSE(wide->isVisible);
    EXPECT_TRUE(edge->isVisible);
    EXPECT_FALSE(ghost->isVisible);
    // Unseen casters stay (their shadows may fall into view); unseen non-casters go.
    ASSERT_EQ(frame.items.size(), 4u);
    int visible = 0;
    for (const DrawItem& item : frame.items) visible += item.visible;
    EXPECT_EQ(visible, 2);
}

// A stage (a model shown in the interface by a camera of its own) is left out of the world's
// picture and is all its own picture shows, whatever stands before that camera.
TEST(RenderCollectorTest, AStageIsLeftOutOfTheWorldAndDrawnAloneByItsCamera) {
    World world;
    addCameraAndSun(world);
    auto box = makeBox();
    auto red = makeMaterial({1, 0, 0, 1});
    MeshRenderer* world0 = addMeshObject(world, "World", box, red, {0, 0, 0});
    SceneObject* stage = world.createObject("Stage");
    MeshRenderer* model = addMeshObject(world, "Model", box, red, {0, 0, 2});
    model->transform().setParent(&stage->transform(), true);
    SceneObject* eye = world.createObject("Eye", stage);
    eye->transform().setPosition({0, 0, -6});
    auto* camera = eye->addComponent<Camera>();
    camera->setEnabled(false);

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(world, 1.0f, frame, {stage});
    ASSERT_EQ(frame.items.size(), 1u);
    EXPECT_EQ(frame.items[0].model, world0->transform().localToWorldMatrix());
    EXPECT_TRUE(world0->isVisible);

    RenderFrame own;
    collector.collectStage(world, *stage, *camera, 1.0f, own);
    ASSERT_EQ(own.items.size(), 1u);
    EXPECT_EQ(own.items[0].model, model->transform().localToWorldMatrix());
    EXPECT_TRUE(model->isVisible);
    EXPECT_FALSE(own.light.shadows);
    EXPECT_EQ(own.view.position, eye->transform().position());
}

TEST(RenderCollectorTest, OneItemPerSubMeshWithTheLastMaterialRepeating) {
    World world;
    addCameraAndSun(world);
    auto mesh = makeBox();
    const auto indices = mesh->subMeshes[0];
    mesh->subMeshes = {{indices.begin(), indices.begin() + 12}, {indices.begin() + 12, indices.begin() + 24},
                       {indices.begin() + 24, indices.end()}};
    auto a = makeMaterial({1, 0, 0, 1}), b = makeMaterial({0, 1, 0, 1});
    MeshRenderer* renderer = addMeshObject(world, "Parts", mesh, a);
    renderer->materials.push_back(b);
    MeshRenderer* off = addMeshObject(world, "Off", makeBox(), a);
    off->setEnabled(false);
    addMeshObject(world, "Empty", nullptr, a);

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(world, 1.0f, frame);
    ASSERT_EQ(frame.items.size(), 3u);
    EXPECT_EQ(frame.items[0].material, a);
    EXPECT_EQ(frame.items[1].material, b);
    EXPECT_EQ(frame.items[2].material, b);
    EXPECT_EQ(frame.items[2].subMesh, 2);
    EXPECT_FALSE(off->isVisible);
}

TEST(RenderCollectorTest, WithoutMaterialsTheRenderersColourIsDrawn) {
    World world;
    addCameraAndSun(world);
    auto mesh = makeBox();
    const auto indices = mesh->subMeshes[0];
    mesh->subMeshes = {{indices.begin(), indices.begin() + 18}, {indices.begin() + 18, indices.end()}};
    MeshRenderer* grey = addMeshObject(world, "Grey", mesh, nullptr);
    grey->materials.clear();
    grey->color = {0.6f, 0.6f, 0.55f, 1.0f};
    MeshRenderer* plain = addMeshObject(world, "Plain", makeBox(), nullptr, {1, 0, 0});
    plain->materials.clear();

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(world, 1.0f, frame);
    ASSERT_EQ(frame.items.size(), 3u);
    ASSERT_TRUE(frame.items[0].material);
    EXPECT_EQ(frame.items[0].material->color, grey->color);
    EXPECT_EQ(frame.items[1].material, frame.items[0].material) << "one material for the renderer's sub-meshes";
    EXPECT_FALSE(frame.items[2].material) << "white is the default material's";
    // A changed colour is drawn at the next frame.
    grey->color = {0.2f, 0.3f, 0.4f, 1.0f};
    collector.collect(world, 1.0f, frame);
    ASSERT_TRUE(frame.items[0].material);
    EXPECT_EQ(frame.items[0].material->color, grey->color);
}

}  // namespace

namespace {

// The windowless on-screen test agrees with what the renderer's own pass marks.
TEST(RenderCollectorTest, TheWindowlessOnScreenTestMarksWhatTheRendererWould) {
    World world;
    addCameraAndSun(world);
    auto box = makeBox();
    auto red = makeMaterial({1, 0, 0, 1});
    std::vector<MeshRenderer*> renderers{
        addMeshObject(world, "Ahead", box, red, {0, 0, 0}), addMeshObject(world, "Behind", box, red, {0, 0, -20}),
        addMeshObject(world, "FarRight", box, red, {40, 0, 0}), addMeshObject(world, "Edge", makeBox({10, 2, 2}), red, {5, 0, 0}),
        addMeshObject(world, "Off", box, red, {0, 0, 0})};
    renderers.back()->setEnabled(false);
    for (MeshRenderer* r : renderers) r->setWatched(true);
    // One no rule reads: the windowless test leaves it as it is.
    MeshRenderer* unwatched = addMeshObject(world, "Unwatched", box, red, {0, 0, 0});

    RenderCollector collector;
    RenderFrame frame;
    collector.collect(world, 9.0f / 16.0f, frame);
    std::vector<bool> drawn;
    for (MeshRenderer* r : renderers) drawn.push_back(r->isVisible);
    for (MeshRenderer* r : renderers) r->isVisible = !r->isVisible;  // stale the other way
    unwatched->isVisible = false;

    auto& system = world.addSystem<VisibilitySystem>(9.0f / 16.0f);
    world.tick(1.0f / 60.0f);
    for (size_t i = 0; i < renderers.size(); ++i) EXPECT_EQ(renderers[i]->isVisible, drawn[i]) << renderers[i]->object().name();
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_FALSE(unwatched->isVisible);  // in view, but not marked

    world.find("Camera")->getComponent<Camera>()->setEnabled(false);
    system.lateUpdate(world);
    for (MeshRenderer* r : renderers) EXPECT_FALSE(r->isVisible) << "no camera sees nothing";
}

// A rig takes its pose only for a picture, yet a rule reads whether its body is seen: the
// windowless test must see the body where the window draws it, bob and all.
TEST(RenderCollectorTest, TheWindowlessOnScreenTestSeesARigAsTheWindowDrawsIt) {
    // A unit just below the view, whose body bobs up into it every other stride.
    auto build = [](World& world) {
        addCameraAndSun(world);
        SceneObject* unit = world.createObject("Unit");
        unit->transform().setPosition({0.0f, -4.0f, 0.0f});
        MeshRenderer* body = addMeshObject(world, "Body", makeBox(glm::vec3(1.0f)), makeMaterial({1, 0, 0, 1}));
        body->transform().setParent(&unit->transform(), false);
        body->setWatched(true);
        world.createObject("LegL")->transform().setParent(&body->transform(), false);
        auto* animator = unit->addComponent<Animator>();
        animator->rig = "Body";
        animator->strideRate = 20.0f;
        animator->bobHeight = 2.0f;
        animator->setFloat("speed", 1.0f);
        return body;
    };
    World headless, windowed;
    MeshRenderer* unseen = build(headless);
    MeshRenderer* drawn = build(windowed);
    headless.addSystem<VisibilitySystem>(9.0f / 16.0f);
    RenderCollector collector;
    RenderFrame frame;
    int seen = 0;
    for (int i = 0; i < 12; ++i) {
        headless.tick(1.0f / 60.0f);
        windowed.tick(1.0f / 60.0f);
        collector.collect(windowed, 9.0f / 16.0f, frame);
        EXPECT_EQ(unseen->isVisible, drawn->isVisible) << "frame " << i;
        seen += drawn->isVisible;
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 12);
}

}  // namespace
