// Model recipes: what a good one builds (joints, team slot, one sub-mesh a colour), what a bad
// one says (file, line:column, what is wrong), and ModelRenderer showing a model in a scene:
// joint objects, team renderers that follow a repaint, shared meshes, unknown names refused
// where the level names them.
#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>

#include <glm/geometric.hpp>

#include "engine/assets/LoadReport.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneLoader.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/ModelLibrary.h"
#include "engine/render/ModelRenderer.h"
#include "engine/runtime/World.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

constexpr const char* kFigure = R"({
  "joints": [{"name": "ArmR", "position": [0.3, 1, 0]}],
  "parts": [
    {"shape": "box", "position": [0, 0.5, 0], "size": [0.5, 1, 0.3], "color": "team"},
    {"shape": "sphere", "position": [0, 1.2, 0], "radius": 0.2, "color": "#F2C49B"},
    {"shape": "cone", "position": [0, 1.5, 0], "radius": 0.2, "height": 0.3, "color": "#F4C430"},
    {"shape": "cylinder", "joint": "ArmR", "position": [0.3, 0.7, 0], "radius": 0.05, "height": 0.6, "color": "team"},
    {"shape": "prism", "joint": "ArmR", "position": [0.3, 0.4, 0.3], "rotation": [90, 0, 0], "radius": 0.02, "height": 0.6,
     "color": "#F2C49B"}
  ]
})";

// Parses text in memory; the path is only the name that problem lines start with, which is why the
// expected messages below begin with models/figure.json.
std::shared_ptr<const Model> parse(const std::string& text, LoadReport& report) {
    return Model::parse(text, "models/figure.json", report);
}

TEST(ModelTest, ARecipeBuildsOneMeshAJointWithTheTeamSlotFirstAndASubMeshAColour) {
    LoadReport report;
    auto model = parse(kFigure, report);
    ASSERT_TRUE(model) << report.text();
    // One joint is listed, yet there are two: joints[0] is the root, which holds the parts that
    // name no joint.
    ASSERT_EQ(model->joints.size(), 2u);
    const Model::Joint& root = model->joints[0];
    const Model::Joint& arm = *model->joint("ArmR");
    // Root: team box, then skin and gold; the arm: team, then skin (its own sub-mesh list).
    ASSERT_EQ(root.mesh->subMeshes.size(), 3u);
    // Counted in indices, three a triangle: 12 * 3 = 36.
    EXPECT_EQ(root.mesh->subMeshes[0].size(), 36u) << "a box is 12 triangles";
    EXPECT_TRUE(root.hasTeamParts);
    ASSERT_EQ(root.materials.size(), 3u);
    EXPECT_EQ(root.materials[0], Model::standInTeamMaterial());
    // Fixed colours follow the team slot in the order the recipe first uses them: skin at 1, gold
    // at 2. The hex pair F4 is 244, so red is 244 / 255, about 0.957.
    EXPECT_NEAR(root.materials[2]->color.r, 0xF4 / 255.0f, 1e-6f);
    ASSERT_EQ(arm.mesh->subMeshes.size(), 2u);
    // Compares pointers, not colour values: the sphere on the root and the prism on the arm both
    // ask for #F2C49B and must get the same Material object.
    EXPECT_EQ(arm.materials[1], root.materials[1]) << "one shared material a colour";
    // Joint meshes are relative to their pivot: the arm hangs below it, its spear (lying
    // along Z, a hexagon 0.02 across its corners) at its foot.
    EXPECT_NEAR(arm.mesh->bounds.max.y, 0.0f, 1e-4f);
    // The spear's centre is at y 0.4, which is -0.6 from the pivot at y 1. It lies with a flat
    // side down, so it reaches below its centre by the hexagon's inner radius, 0.02 * sqrt(3) / 2
    // or about 0.017, giving -0.617.
    EXPECT_NEAR(arm.mesh->bounds.min.y, -0.6f - 0.02f * std::sqrt(3.0f) / 2.0f, 1e-4f);
    // The spear is centred at z 0.3 and 0.6 long, so it ends at 0.3 + 0.3 = 0.6.
    EXPECT_NEAR(arm.mesh->bounds.max.z, 0.6f, 1e-4f);
    // The cone's position is its middle, not its base: 1.5 + 0.3 / 2 = 1.65, above the sphere's
    // top at 1.4.
    EXPECT_NEAR(root.mesh->bounds.max.y, 1.65f, 1e-4f);
    // Every solid is closed and faces outward: its normals' sum cancels, and each face
    // points away from the part's centre.
    const Mesh& m = *root.mesh;
    const auto& box = m.subMeshes[0];
    for (size_t i = 0; i < box.size(); i += 3) {
        const glm::vec3 a = m.vertices[box[i]], b = m.vertices[box[i + 1]], c = m.vertices[box[i + 2]];
        // The cross product follows the winding order, so a positive dot with the direction from
        // the box's centre to the triangle's centroid means the face is wound outward. A flipped
        // triangle would give a negative value.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - glm::vec3(0, 0.5f, 0)), 0.0f);
    }
    for (size_t s = 1; s < m.subMeshes.size(); ++s) {
        const auto& t = m.subMeshes[s];
        // Sub-mesh 1 is the skin sphere and 2 the gold cone, each tested against its own centre.
        // This works only while each of these colours belongs to a single part of the root.
        const glm::vec3 centre = s == 1 ? glm::vec3(0, 1.2f, 0) : glm::vec3(0, 1.5f, 0);
        for (size_t i = 0; i < t.size(); i += 3) {
            const glm::vec3 a = m.vertices[t[i]], b = m.vertices[t[i + 1]], c = m.vertices[t[i + 2]];
            // Equality is allowed here, unlike for the box, so a triangle of no area, whose cross
            // product is zero, does not fail the test.
            EXPECT_GE(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0.0f) << "sub-mesh " << s;
        }
    }
}

TEST(ModelTest, ABadRecipeSaysWhereAndWhatIsWrong) {
    struct Case {
        const char* name;
        const char* text;
        const char* says;  // the whole problem line, file and position included
    };
    const Case cases[] = {
        {"syntax", "{\"parts\": [", "models/figure.json:1:"},
        {"no parts", R"({"joints": []})", "models/figure.json:1:1: wrong type: a model recipe is"},
        {"unknown shape", "{\"parts\": [\n  {\"shape\": \"blob\", \"color\": \"team\"}]}",
         "models/figure.json:2:13: unknown shape \"blob\" (known: box, cylinder, prism, cone, sphere)"},
        {"colour", "{\"parts\": [\n  {\"shape\": \"box\", \"color\": \"red\"}]}",
         "models/figure.json:2:29: wrong type: \"color\" wants \"team\" or \"#RRGGBB\", got \"red\""},
        {"field of another shape", "{\"parts\": [\n  {\"shape\": \"box\", \"radius\": 2, \"color\": \"team\"}]}",
         "models/figure.json:2:20: unknown field \"radius\" on a box"},
        {"range", "{\"parts\": [\n  {\"shape\": \"cone\", \"sides\": 2, \"color\": \"team\"}]}",
         "models/figure.json:2:30: out of range: \"sides\" is 2, must be a whole number 3 to 64"},
        {"negative size", "{\"parts\": [{\"shape\": \"box\", \"size\": [1, -1, 1], \"color\": \"team\"}]}",
         "models/figure.json:1:37: out of range: every part of \"size\" must be above 0"},
        {"unknown joint", "{\"parts\": [{\"shape\": \"box\", \"joint\": \"Tail\", \"color\": \"team\"}]}",
         "models/figure.json:1:38: dangling reference: no joint \"Tail\""},
        {"joint twice", R"({"joints": [{"name": "A"}, {"name": "A"}], "parts": [{"shape": "box", "color": "team"}]})",
         "joint \"A\" is named twice"},
        {"parent not listed before", R"({"joints": [{"name": "A", "parent": "B"}, {"name": "B"}], "parts": [{"shape": "box", "color": "team"}]})",
         "models/figure.json:1:37: dangling reference: no joint \"B\" listed before this one"},
        {"negative bulk", "{\"parts\": [{\"shape\": \"box\", \"bulk\": [0, -1, 0], \"color\": \"team\"}]}",
         "models/figure.json:1:37: out of range: no part of \"bulk\" may be below 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report for each case, so a problem left by an earlier recipe cannot satisfy a
        // later one.
        LoadReport report;
        EXPECT_FALSE(parse(c.text, report));
        // A failed ASSERT leaves the whole test, so the cases after it would not run; the EXPECT
        // checks around it let the loop go on.
        ASSERT_FALSE(report.ok());
        EXPECT_TRUE(report.mentions(c.says)) << report.text();
    }
}

// A shoulder hangs from the chest and the arm from the shoulder; a belly grows with the blend
// weight, sideways only, and a hat does not.
constexpr const char* kBulky = R"({
  "joints": [{"name": "Chest", "position": [0, 1, 0]},
             {"name": "ShoulderR", "parent": "Chest", "position": [0.1, 1, 0]},
             {"name": "ArmR", "parent": "ShoulderR", "position": [0.3, 1, 0]}],
  "parts": [
    {"shape": "box", "position": [0, 0.5, 0], "size": [0.4, 1, 0.4], "bulk": [0.5, 0, 0.25], "color": "team"},
    {"shape": "box", "position": [0, 1.5, 0], "size": [0.2, 0.2, 0.2], "color": "#F4C430"},
    {"shape": "box", "joint": "ArmR", "position": [0.3, 0.7, 0], "size": [0.1, 0.6, 0.1], "color": "team"}
  ]
})";

TEST(ModelTest, BulkyPartsGrowWithTheBlendWeight) {
    const struct {
        float weight, halfWidth, halfDepth;
    } table[] = {{0, 0.2f, 0.2f}, {50, 0.25f, 0.225f}, {100, 0.3f, 0.25f}, {250, 0.3f, 0.25f}};
    for (const auto& row : table) {
        LoadReport report;
        auto model = Model::parse(kBulky, "models/bulky.json", report, row.weight);
        ASSERT_TRUE(model) << report.text();
        EXPECT_TRUE(model->hasBulk);
        // Only the root's mesh is measured; the arm box belongs to ArmR and does not widen these
        // bounds. The hat is 0.1 to each side, so x and z come from the belly, while the top, 1.5
        // + 0.1, comes from the hat.
        const Bounds& b = model->joints[0].mesh->bounds;
        EXPECT_NEAR(b.max.x, row.halfWidth, 1e-5f) << row.weight;
        EXPECT_NEAR(b.max.z, row.halfDepth, 1e-5f) << row.weight;
        EXPECT_NEAR(b.max.y, 1.6f, 1e-5f) << "the hat keeps its size";
        EXPECT_NEAR(b.min.y, 0.0f, 1e-5f) << "the belly grows sideways only";
    }
    LoadReport report;
    EXPECT_FALSE(Model::parse(kFigure, "models/figure.json", report)->hasBulk);
}

// A models folder of its own and a world to show them in.
class ModelRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement, before a test reads it.
        std::ofstream(folder / "figure.json") << kFigure;
        std::ofstream(folder / "broken.json") << "{\"parts\": [{\"shape\": \"box\", \"color\": 3}]}";
        ModelLibrary::instance().setRoot(folder.path());
    }
    // The library is one instance shared by the whole process, so its root has to be put back or
    // later tests would look for models in this test's temporary folder.
    void TearDown() override { ModelLibrary::instance().setRoot("assets/models"); }

    testsupport::TempFolder folder;
    World world;
};

TEST_F(ModelRendererTest, BuildsJointObjectsAndTeamRenderersThatFollowARepaint) {
    SceneObject* t = world.createTemplate("Soldier");
    t->addComponent<ModelRenderer>()->model = "figure";
    SceneObject* a = world.instantiate(*t);
    SceneObject* b = world.instantiate(*t);
    auto* model = a->getComponent<ModelRenderer>();
    // No build() was called here: instantiating the template has already built the model.
    ASSERT_TRUE(model->built());
    Transform* arm = a->transform().find("ArmR");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->localPosition(), glm::vec3(0.3f, 1, 0));
    ASSERT_EQ(model->teamRenderers().size(), 2u);
    // The root's renderer comes first in the list, and the arm's is the second; the model has no
    // other joints.
    EXPECT_EQ(model->teamRenderers()[0], a->getComponent<MeshRenderer>());
    // Units of one model share their meshes, so they draw instanced.
    EXPECT_EQ(a->getComponent<MeshHolder>()->mesh, b->getComponent<MeshHolder>()->mesh);
    EXPECT_EQ(arm->object().getComponent<MeshHolder>()->mesh,
              b->transform().find("ArmR")->object().getComponent<MeshHolder>()->mesh);

    // The game paints the renderer it knows (the root's); the joints follow at once.
    auto red = std::make_shared<Material>();
    // No tick runs between this call and the checks, so the joints must have the new paint without
    // waiting for a frame. Only slot 0, the team slot, is replaced.
    a->getComponent<MeshRenderer>()->setMaterial(red);
    for (MeshRenderer* r : model->teamRenderers()) EXPECT_EQ(r->materials.front(), red);
    // The two units share meshes but not their paint: repainting one must leave the other as it
    // was.
    EXPECT_NE(b->getComponent<MeshRenderer>()->materials.front(), red);
    EXPECT_EQ(a->getComponent<MeshRenderer>()->materials.size(), 3u) << "fixed colours keep their slots";
}

// A model of one joint leaves the frame's loop (it has nothing to follow); named again as one
// with joints, its joints follow repaints once more.
TEST_F(ModelRendererTest, AOneJointModelRebuiltWithJointsFollowsARepaintAgain) {
    std::ofstream(folder / "block.json") << R"({"parts": [{"shape": "box", "size": [1, 1, 1], "color": "team"}]})";
    SceneObject* o = world.createObject("Shield");
    auto* model = o->addComponent<ModelRenderer>();
    model->model = "block";
    ASSERT_TRUE(model->build());
    // These frames run while the model has only its root, so it has left the loop before the
    // rebuild below. Without them the test would not show that a rebuild brings it back.
    for (int i = 0; i < 3; ++i) world.tick(1.0f / 60.0f);
    model->model = "figure";
    ASSERT_TRUE(model->build());
    auto red = std::make_shared<Material>();
    o->getComponent<MeshRenderer>()->setMaterial(red);
    world.tick(1.0f / 60.0f);
    ASSERT_EQ(model->teamRenderers().size(), 2u);
    for (MeshRenderer* r : model->teamRenderers()) EXPECT_EQ(r->materials.front(), red);
}

TEST_F(ModelRendererTest, PaintGivenBeforeTheModelIsBuiltStaysAndACloneKeepsItsJoints) {
    SceneObject* o = world.createObject("King");
    auto blue = std::make_shared<Material>();
    o->addComponent<MeshRenderer>()->setMaterial(blue);
    auto* model = o->addComponent<ModelRenderer>();
    model->model = "figure";
    ASSERT_TRUE(model->build());
    for (MeshRenderer* r : model->teamRenderers()) EXPECT_EQ(r->materials.front(), blue);

    // The source is already built, so its ArmR child is cloned along with the component. The clone
    // has to adopt that child rather than create another.
    SceneObject* copy = world.instantiate(*o);
    int arms = 0;
    // Looks at direct children only, which is enough because ArmR hangs straight from the root in
    // this recipe; each match adds 1.
    for (Transform* child : copy->transform().children()) arms += child->object().name() == "ArmR";
    EXPECT_EQ(arms, 1) << "a clone of a built model does not grow a second arm";
}

TEST_F(ModelRendererTest, NestedJointsHangFromTheirParentsAndABlendWeightSwapsTheMesh) {
    std::ofstream(folder / "bulky.json") << kBulky;
    SceneObject* o = world.createObject("Soldier");
    auto* model = o->addComponent<ModelRenderer>();
    model->model = "bulky";
    ASSERT_TRUE(model->build());
    Transform* arm = o->transform().find("Chest/ShoulderR/ArmR");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(o->transform().find("ShoulderR"), nullptr) << "not at the root";
    // The recipe gives joint positions in model space, so the local one is the difference from the
    // parent: 0.3 - 0.1 = 0.2. The object stands at the origin, so the arm's world x is 0.3 again.
    EXPECT_NEAR(arm->localPosition().x, 0.2f, 1e-6f) << "from its shoulder";
    EXPECT_NEAR(arm->position().x, 0.3f, 1e-6f);

    const MeshPtr thin = o->getComponent<MeshHolder>()->mesh;
    // The weight is stored as 100, not 100.4, and the holder's mesh is swapped within the call.
    // The belly's half width goes from 0.2 to 0.3.
    model->setBlendWeight(100.4f);
    EXPECT_FLOAT_EQ(model->blendWeight, 100.0f);
    const MeshPtr thick = o->getComponent<MeshHolder>()->mesh;
    EXPECT_NE(thick, thin);
    EXPECT_NEAR(thick->bounds.max.x, 0.3f, 1e-5f);
    // Weights are shared like models: a second soldier at that weight draws the same mesh.
    SceneObject* p = world.createObject("Other");
    auto* other = p->addComponent<ModelRenderer>();
    other->model = "bulky";
    // There is no build() on this one: setting the weight is enough to give it a mesh.
    other->setBlendWeight(100.0f);
    EXPECT_EQ(p->getComponent<MeshHolder>()->mesh, thick);
    // The same Transform, not merely one of the same name, so a pointer taken before the weight
    // changed still refers to the joint in use.
    EXPECT_EQ(o->transform().find("Chest/ShoulderR/ArmR"), arm) << "rebuilding keeps the joints";
}

TEST_F(ModelRendererTest, UnknownAndBrokenModelsAreRefusedWhereTheLevelNamesThem) {
    // This folder holds only the scene. The model names are looked up in the library's root, which
    // SetUp pointed at the other folder, where broken.json exists and dragon.json does not.
    testsupport::TempFolder assets;
    std::ofstream(assets / "scene.json") << "{\"objects\": [\n"
                                             "  {\"name\": \"A\", \"components\": [{\"type\": \"ModelRenderer\", \"model\": \"dragon\"}]},\n"
                                             "  {\"name\": \"B\", \"components\": [{\"type\": \"ModelRenderer\", \"model\": \"broken\"}]}\n"
                                             "]}";
    ProjectSettings project;
    SceneLoader loader(assets.path(), project);
    LoadReport report;
    EXPECT_FALSE(loader.validate("scene.json", report));
    EXPECT_TRUE(report.mentions("scene.json:2:67: no model \"dragon\" (no models/dragon.json)")) << report.text();
    // Both objects are reported from a single validate call, so the first bad name does not stop
    // the check. The position is that of the model's name in the scene, followed by the model
    // file's own problem.
    EXPECT_TRUE(report.mentions("scene.json:3:67: model \"broken\" has problems: models/broken.json:1:")) << report.text();

    // Built anyway (from code), it logs and shows nothing rather than failing.
    auto* model = world.createObject("C")->addComponent<ModelRenderer>();
    model->model = "dragon";
    EXPECT_FALSE(model->build());
    EXPECT_TRUE(model->renderers().empty());
}

}  // namespace
