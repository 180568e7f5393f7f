#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {

class TriggerLog : public Component {
    ENGINE_COMPONENT(TriggerLog)
public:
    std::vector<std::string> events;

protected:
    void onTriggerEnter(Collider& other) override { events.push_back("enter " + other.object().name()); }
    void onTriggerExit(Collider& other) override { events.push_back("exit " + other.object().name()); }
};

// A flat square of side 2*half at height y, as two triangles facing up.
MeshPtr square(float half, float y = 0.0f) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
    m->subMeshes = {{0, 2, 1, 0, 3, 2}};
    m->markChanged();
    return m;
}

struct Scene {
    World world;
    SceneObject* ground;
    SceneObject* land;
    MeshCollider* landSurface;
    SceneObject* king;
    RigidBody* body;
    TriggerLog* log;

    Scene() {
        // The king's solid body walks on the ground; only its feet feel the land.
        PhysicsLayers layers;
        layers.setLayerName(7, "Area");
        layers.setLayerName(8, "Feet");
        layers.setLayersCollide(0, 7, false);
        layers.setLayersCollide(0, 8, false);
        PhysicsSystem::of(world).setLayers(layers);

        ground = world.createObject("Ground");
        ground->addComponent<BoxCollider>()->size = {100, 1, 100};
        ground->transform().setPosition({0, -0.5f, 0});

        land = world.createObject("Land");
        land->setLayer(7);
        landSurface = land->addComponent<MeshCollider>();
        landSurface->isTrigger = true;
        landSurface->setMesh(square(2.0f, 0.01f));

        king = world.createObject("King");
        king->transform().setPosition({0, 1, 0});
        body = king->addComponent<RigidBody>();
        body->freezeRotationX = body->freezeRotationZ = true;
        auto* capsule = king->addComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.2f;
        capsule->center = {0, 0.6f, 0};
        // The trigger volume sits on a child, as a king's does; the body's object hears too.
        SceneObject* feet = world.createObject("Feet", king);
        feet->setLayer(8);
        auto* sphere = feet->addComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.25f;
        log = king->addComponent<TriggerLog>();
    }

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) world.tick(1.0f / 60.0f);
    }
};

} // namespace

TEST(PhysicsSystem, BodyFallsOntoGroundAndTheTransformFollows) {
    Scene s;
    s.run(1.5f);
    EXPECT_NEAR(s.king->transform().position().y, 0.0f, 0.05f);
    EXPECT_NEAR(s.king->transform().position().x, 0.0f, 1e-3f);
    // Code that moves the transform teleports the body.
    s.king->transform().setPosition({30, 0.1f, 30});
    s.run(0.2f);
    EXPECT_NEAR(s.king->transform().position().x, 30.0f, 1e-2f);
}

TEST(PhysicsSystem, WalkingAcrossATriggerMeshGivesOneEnterAndOneExit) {
    Scene s;
    s.run(1.0f);  // lands on the territory
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"enter Land"}));
    s.log->events.clear();
    for (int i = 0; i < 240; ++i) {  // walk out to x = 8
        s.body->setVelocity({2.0f, s.body->velocity().y, 0.0f});
        s.world.tick(1.0f / 60.0f);
    }
    EXPECT_GT(s.king->transform().position().x, 6.0f);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"exit Land"}));
}

TEST(PhysicsSystem, GrowingTheMeshUnderARestingBodyReportsNothing) {
    Scene s;
    s.run(1.0f);
    s.log->events.clear();
    for (float half : {3.0f, 6.0f, 12.0f}) {
        s.landSurface->setMesh(square(half, 0.01f));
        s.run(0.25f);
    }
    EXPECT_TRUE(s.log->events.empty());
    // Emptying the land is a real change: the king is out.
    s.landSurface->clearMesh();
    s.run(0.1f);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"exit Land"}));
}

TEST(PhysicsSystem, CastsReportComponentsAndRespectLayerMasks) {
    Scene s;
    s.run(1.0f);
    auto& physics = PhysicsSystem::of(s.world);
    const QueryFilter withTriggers(1u << 7, true);
    auto hit = physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f, withTriggers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Land");
    EXPECT_NEAR(hit->distance, 4.99f, 1e-3f);
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f, QueryFilter(1u << 7, false)));

    auto down = physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f, QueryFilter(1u << 0, false));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider->object().name(), "King");
    EXPECT_EQ(down->body, s.body);

    // A destroyed object's colliders are gone from the world.
    s.world.destroy(s.king);
    s.run(0.05f);
    auto after = physics.raycast({0, 5, 0}, {0, -1, 0}, 10.0f, QueryFilter(1u << 0, false));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->collider->object().name(), "Ground");
}

TEST(PhysicsSystem, ShapesFollowTheScaleOfTheirObject) {
    Scene s;
    s.run(1.0f);
    // A pick-up that pops in from nothing, a little above the king's feet.
    SceneObject* pickup = s.world.createObject("Pickup");
    pickup->transform().setPosition({0, 0.5f, 0});
    pickup->transform().setLocalScale(glm::vec3(0.0f));
    pickup->addComponent<SphereCollider>()->isTrigger = true;
    s.log->events.clear();
    s.run(0.2f);
    EXPECT_TRUE(s.log->events.empty()) << "nothing to touch at scale 0";
    pickup->transform().setLocalScale(glm::vec3(1.0f));
    s.run(0.1f);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"enter Pickup"}));
    // Growing or shrinking while touching is no news.
    pickup->transform().setLocalScale(glm::vec3(0.5f));
    s.run(0.1f);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"enter Pickup"}));
    pickup->transform().setPosition({5, 0.5f, 5});
    s.run(0.1f);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"enter Pickup", "exit Pickup"}));
}

// Bodies and colliders switched off and on in any order, many at a time: each collider ends
// up on the body it sits under (or none), and what stays in the world still follows its
// transform. A copy of a live body keeps its own colliders.
TEST(PhysicsSystem, CollidersFollowTheirBodiesOffAndOnInAnyOrder) {
    World world;
    auto& physics = PhysicsSystem::of(world);
    struct Crate {
        SceneObject* object;
        RigidBody* body;
        BoxCollider* box;
    };
    std::vector<Crate> crates;
    for (int i = 0; i < 12; ++i) {
        SceneObject* o = world.createObject("Crate" + std::to_string(i));
        o->transform().setPosition({float(i) * 3.0f, 0, 0});
        auto* body = o->addComponent<RigidBody>();
        body->isKinematic = true;
        crates.push_back({o, body, o->addComponent<BoxCollider>()});
    }
    world.tick(1.0f / 60.0f);
    float z = 0.0f;  // where the crates stand
    // What a ray straight down onto crate i's place meets.
    auto under = [&](int i) -> Collider* {
        physics.sync();
        auto hit = physics.raycast({float(i) * 3.0f, 5, z}, {0, -1, 0}, 10.0f);
        return hit ? hit->collider : nullptr;
    };
    auto check = [&](const char* when) {
        size_t boxes = 0;
        for (const Crate& c : crates) boxes += c.box->enabled();
        EXPECT_EQ(physics.physics().colliderCount(), boxes) << when;
        for (int i = 0; i < 12; ++i) {
            const Crate& c = crates[size_t(i)];
            const bool on = c.box->enabled(), bodyOn = c.body->enabled();
            EXPECT_EQ(under(i), on ? c.box : nullptr) << when << " crate " << i;
            EXPECT_EQ(c.box->attachedBody(), on && bodyOn ? c.body : nullptr) << when << " crate " << i;
        }
    };
    const int bodiesOff[] = {3, 0, 7, 8, 11, 1, 5};
    const int boxesOff[] = {8, 2, 9, 3, 10, 4, 6, 0, 11};
    for (int i : bodiesOff) crates[size_t(i)].body->setEnabled(false);
    for (int i : boxesOff) crates[size_t(i)].box->setEnabled(false);
    world.tick(1.0f / 60.0f);
    check("switched off");
    // What is still in the world moves with its object; what comes back comes back there.
    z = 10.0f;
    for (auto& c : crates) c.object->transform().translate({0, 0, z});
    world.tick(1.0f / 60.0f);
    check("moved");
    for (int i : {0, 9, 4, 11}) crates[size_t(i)].box->setEnabled(true);
    for (int i : {7, 1, 0, 2, 11}) crates[size_t(i)].body->setEnabled(true);
    world.tick(1.0f / 60.0f);
    check("some back");
    for (auto& c : crates) {
        c.body->setEnabled(true);
        c.box->setEnabled(true);
    }
    world.tick(1.0f / 60.0f);
    check("all back");

    SceneObject* copy = world.instantiate(*crates[5].object, {0, 0, 20}, glm::quat(1, 0, 0, 0));
    crates[5].body->setEnabled(false);
    world.tick(1.0f / 60.0f);
    auto* copyBox = copy->getComponent<BoxCollider>();
    EXPECT_EQ(copyBox->attachedBody(), copy->getComponent<RigidBody>());
    physics.sync();
    auto hit = physics.raycast({0, 5, 20}, {0, -1, 0}, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, copyBox);
    EXPECT_EQ(hit->body, copy->getComponent<RigidBody>());
}
