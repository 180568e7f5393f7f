// Good files: values land in the members, references reach the right objects and
// components (also inside template instances), instances get their own clones, overrides apply.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AssetsFixture.h"
#include "TestComponents.h"
#include "engine/runtime/World.h"

using namespace assetstest;
using engine::SceneObject;

namespace {

// Adds a world and two helpers: build writes a scene and loads it into that world, and walker
// fetches the TestWalker at a path, or null if the object or the component is absent.
class SceneLoaderTest : public AssetsFixture {
protected:
    void build(const std::string& text) {
        write("scenes/s.json", text);
        engine::LoadReport report;
        // A fatal assertion leaves only this helper, not the test that called it. The test runs on
        // after a failed build, so it should check pointers before using them.
        ASSERT_TRUE(loader->buildScene(world, "scenes/s.json", report)) << report.text();
    }
    TestWalker* walker(const char* path) {
        SceneObject* o = world.find(path);
        return o ? o->getComponent<TestWalker>() : nullptr;
    }
    engine::World world;
};

// The references are written from the template's root: "@." is Kingdom itself and "@Guard" is
// King's sibling, not its child. The distinct values, power 3 and 5 and speed 4, let the tests
// tell which object or file a value came from.
const char* kKingdomTemplate = R"({
  "name": "Kingdom",
  "components": [{"type": "TestBeacon", "power": 3}],
  "children": [
    {"name": "King", "position": [1, 0, 0],
     "components": [{"type": "TestWalker", "speed": 4, "beacon": "@Claim", "target": "@.", "friends": ["@Guard"]}]},
    {"name": "Claim", "components": [{"type": "TestBeacon", "power": 5}]},
    {"name": "Guard", "components": [{"type": "TestWalker"}]}
  ]
})";

} // namespace

TEST_F(SceneLoaderTest, FieldsAndObjectSettingsLandWhereTheDataSays) {
    build(R"({"objects": [
      {"name": "A", "tag": "Tower", "layer": "Area", "active": false, "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": [2, 2, 2], "components": [{"type": "TestWalker", "speed": 7.5, "count": 4, "brave": true, "label": "x",
         "home": [1, 2, 3], "colour": "#FF000080", "facing": [10, 20, 30], "mood": "Angry", "weights": [0, 0.5, 1],
         "outline": {"points": [[0, 0], [2, 0], [2, 2], [0, 2]]}, "enabled": false}]}
    ]})");
    SceneObject* a = nullptr;
    // A is inactive, and it must still be listed among the roots.
    for (SceneObject* r : world.roots())
        if (r->name() == "A") a = r;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Tower");
    EXPECT_EQ(a->layer(), 7);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a->transform().localPosition(), glm::vec3(1, 2, 3), 1e-6f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a->transform().localScale(), glm::vec3(2), 1e-6f)));
    // The rotation is given in degrees as Euler angles. Two unit quaternions with a dot product of
    // 1 are the same rotation; for facing, the absolute value is taken because q and -q turn
    // alike.
    EXPECT_NEAR(glm::dot(a->transform().localRotation(), engine::eulerToQuat({0, 90, 0})), 1.0f, 1e-5f);
    auto* w = a->getComponent<TestWalker>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->enabled());
    EXPECT_EQ(w->speed, 7.5f);
    EXPECT_EQ(w->count, 4);
    EXPECT_TRUE(w->brave);
    EXPECT_EQ(w->label, "x");
    // The last two hex digits are alpha: 80 is 128, so 128/255, about 0.502.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(w->colour, glm::vec4(1, 0, 0, 128.0f / 255.0f), 1e-6f)));
    EXPECT_NEAR(std::abs(glm::dot(w->facing, engine::eulerToQuat({10, 20, 30}))), 1.0f, 1e-5f);
    EXPECT_EQ(w->mood, TestWalker::Mood::Angry);
    EXPECT_EQ(w->weights, (std::vector<float>{0, 0.5f, 1}));
    ASSERT_TRUE(w->outline);
    ASSERT_EQ(w->outline->vertices.size(), 4u);
    EXPECT_EQ(w->outline->vertices[1], glm::vec3(2, 0, 0)) << "outline points stay in order, on the ground";
    // Four outline points are cut into two triangles.
    EXPECT_EQ(w->outline->triangleCount(), 2u);
}

// Leaving a field out must not zero it: speed stays 3, as the member is initialised in TestWalker.
TEST_F(SceneLoaderTest, FieldsNotGivenKeepTheMemberInitialiser) {
    build(R"({"objects": [{"name": "A", "components": [{"type": "TestWalker"}]}]})");
    TestWalker* w = walker("A");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->speed, 3.0f);
    EXPECT_EQ(w->label, "walker");
    EXPECT_EQ(w->mood, TestWalker::Mood::Calm);
}

// Kingdom A comes first but names objects in Kingdom B, so references cannot be settled while
// reading from top to bottom; the named objects must exist first. The paths start at the scene's
// roots, and a component name after ':' is optional, as the field's type picks the component.
TEST_F(SceneLoaderTest, ReferencesReachTheNamedObjectsAndComponentsBeforeAnyComponentIsCreated) {
    build(R"({"objects": [
      {"name": "Kingdom A", "children": [
        {"name": "King", "components": [{"type": "TestWalker", "beacon": "@Kingdom B/Claim:TestBeacon",
           "target": "@Kingdom B", "friends": ["@Kingdom B/King", "@Kingdom A/King:TestWalker"],
           "onDone": [{"target": "@Kingdom B/King:TestWalker", "action": "Reset"}]}]}]},
      {"name": "Kingdom B", "children": [
        {"name": "King", "components": [{"type": "TestWalker", "beacon": "@Kingdom B/Claim"}]},
        {"name": "Claim", "components": [{"type": "TestBeacon", "power": 9}]}]}
    ]})");
    TestWalker* a = walker("Kingdom A/King");
    TestWalker* b = walker("Kingdom B/King");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->beacon.get(), world.find("Kingdom B/Claim")->getComponent<TestBeacon>());
    EXPECT_EQ(a->beacon->power, 9);
    EXPECT_EQ(a->target.get(), world.find("Kingdom B"));
    ASSERT_EQ(a->friends.size(), 2u);
    EXPECT_EQ(a->friends[0].get(), b);
    // The second friend is the walker itself, named by its full path; a component may refer to
    // itself.
    EXPECT_EQ(a->friends[1].get(), a);
    EXPECT_TRUE(a->beaconSetWhenCreated) << "references are set before onCreate";
    // Firing the hook shows that the target and action were bound to B's King: its count rises to
    // 1 while the one that fired stays at 0.
    a->onDone.fire();
    EXPECT_EQ(b->resets, 1);
    EXPECT_EQ(a->resets, 0);
}

// Kingdom A is overridden and Kingdom B is not, so B shows whether A's values leaked into the
// shared template. The key "." in the overrides means the root of the instance.
TEST_F(SceneLoaderTest, EachTemplateInstanceGetsItsOwnClonesAndItsOverrides) {
    write("templates/kingdom.json", kKingdomTemplate);
    build(R"({"objects": [
      {"template": "templates/kingdom.json", "name": "Kingdom A", "position": [10, 0, 0],
       "overrides": {"King": {"TestWalker": {"speed": 6, "label": "blue"}, "position": [2, 0, 0]},
                     ".": {"TestBeacon": {"power": 7}}}},
      {"template": "templates/kingdom.json", "name": "Kingdom B"},
      {"name": "Watcher", "components": [{"type": "TestWalker", "friends": ["@Kingdom A/King", "@Kingdom B/Guard"]}]}
    ]})");
    TestWalker* a = walker("Kingdom A/King");
    TestWalker* b = walker("Kingdom B/King");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->speed, 6.0f);
    EXPECT_EQ(a->label, "blue");
    EXPECT_EQ(b->speed, 4.0f) << "the template's own value";
    EXPECT_EQ(b->label, "walker");
    EXPECT_EQ(world.find("Kingdom A")->getComponent<TestBeacon>()->power, 7);
    EXPECT_EQ(world.find("Kingdom B")->getComponent<TestBeacon>()->power, 3);
    EXPECT_EQ(world.find("Kingdom A")->transform().position(), glm::vec3(10, 0, 0));
    // The override replaces King's local position, and the parent's is added: 10 + 2 = 12. Kingdom
    // B has no position of its own, so King stands at the template's local 1.
    EXPECT_EQ(world.find("Kingdom A/King")->transform().position(), glm::vec3(12, 0, 0));
    EXPECT_EQ(world.find("Kingdom B/King")->transform().position(), glm::vec3(1, 0, 0));
    // Paths inside the template are read within each instance.
    EXPECT_EQ(a->beacon.get(), world.find("Kingdom A/Claim")->getComponent<TestBeacon>());
    EXPECT_EQ(b->beacon.get(), world.find("Kingdom B/Claim")->getComponent<TestBeacon>());
    EXPECT_EQ(a->target.get(), world.find("Kingdom A"));
    EXPECT_EQ(b->target.get(), world.find("Kingdom B"));
    EXPECT_EQ(b->friends.at(0).get(), walker("Kingdom B/Guard"));
    // Seen from outside, the objects of an instance are reached through the instance's name in the
    // scene, as with "@Kingdom A/King".
    TestWalker* watcher = walker("Watcher");
    ASSERT_EQ(watcher->friends.size(), 2u);
    EXPECT_EQ(watcher->friends[0].get(), a);
    EXPECT_EQ(watcher->friends[1].get(), walker("Kingdom B/Guard"));
}

// King's speed is set three times: 4 in the template, 8 in land.json and 9 in the scene, and the
// outermost wins. The count of 2 survives from land.json because overrides merge field by field
// rather than replacing the whole component.
TEST_F(SceneLoaderTest, OverridesReachIntoNestedTemplatesAndTheOuterFileWins) {
    write("templates/kingdom.json", kKingdomTemplate);
    write("templates/land.json", R"({"name": "Land", "children": [
      {"template": "templates/kingdom.json", "name": "Home", "overrides": {"King": {"TestWalker": {"speed": 8, "count": 2}}}}]})");
    build(R"({"objects": [{"template": "templates/land.json", "overrides": {"Home/King": {"TestWalker": {"speed": 9}}}}]})");
    // The scene gives the instance no name, so it keeps "Land" from the template file.
    TestWalker* king = walker("Land/Home/King");
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->speed, 9.0f);
    EXPECT_EQ(king->count, 2);
}

// A field naming a template file yields a template object that both walkers share by pointer. It
// must not be found by name in the world, and copies come only from instantiate.
TEST_F(SceneLoaderTest, TemplateFieldsGetOneNeverLiveTemplatePerWorld) {
    write("templates/kingdom.json", kKingdomTemplate);
    build(R"({"objects": [
      {"name": "A", "components": [{"type": "TestWalker", "prefab": "templates/kingdom.json"}]},
      {"name": "B", "components": [{"type": "TestWalker", "prefab": "templates/kingdom.json"}]}]})");
    SceneObject* t = walker("A")->prefab.get();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isTemplate());
    EXPECT_EQ(t, walker("B")->prefab.get());
    EXPECT_EQ(world.find("Kingdom"), nullptr) << "templates are not in the scene";
    // Clones made by game code point inside themselves.
    SceneObject* clone = world.instantiate(*t, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    // King is looked up from the clone's own transform. Its target was written as "@.", so it must
    // be the clone's root; if it still pointed at t, each copy would act on the shared template.
    auto* king = clone->transform().find("King")->object().getComponent<TestWalker>();
    EXPECT_EQ(king->target.get(), clone);
}
