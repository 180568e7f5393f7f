#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/mesh/Mesh.h"
#include "engine/physics/PhysicsMeshes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Log.h"

using namespace engine;
using physics_meshes::grid;

namespace {

constexpr float kStep = 0.02f;
constexpr int kLand = 7;  // trigger surfaces of land
constexpr int kUnit = 8;

// Ground at y = 0 (a solid triangle mesh) and a trigger square of land 0.01 above it,
// from x = -2 to 2, like a territory on its island.
struct Island : ::testing::Test {
    PhysicsWorld world;
    ColliderId ground;
    ColliderId land;

    void SetUp() override {
        const auto g = grid(-20, -20, 20, 20, 0.0f, 8);
        ground = world.addCollider({}, ColliderDesc::mesh(g.vertices, g.indices).withUserId(1));
        land = addLand(-2, 2);
    }

    ColliderId addLand(float x0, float x1) {
        const auto t = grid(x0, -2, x1, 2, 0.01f);
        return world.addCollider({}, ColliderDesc::mesh(t.vertices, t.indices).onLayer(kLand).asTrigger().withUserId(7));
    }

    // A king: a dynamic capsule standing on the ground, rotation locked to the Y axis.
    BodyId addWalker(float x, ColliderId* collider = nullptr) {
        BodyDesc d;
        d.position = {x, 0.9f, 0};
        d.angularFactor = {0, 1, 0};
        d.userId = 100;
        const BodyId b = world.addBody(d);
        const ColliderId c = world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f).onLayer(kUnit).withUserId(101));
        if (collider) *collider = c;
        return b;
    }

    std::vector<TriggerEvent> run(int steps, const std::function<void(int)>& beforeStep = {}) {
        std::vector<TriggerEvent> all;
        for (int i = 0; i < steps; ++i) {
            if (beforeStep) beforeStep(i);
            world.step(kStep);
            all.insert(all.end(), world.triggerEvents().begin(), world.triggerEvents().end());
        }
        return all;
    }

    static int count(const std::vector<TriggerEvent>& events, TriggerEvent::Kind kind, ColliderId trigger,
                     ColliderId other) {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind && e.trigger == trigger && e.other == other;
        return n;
    }
};

TEST_F(Island, WalkingAcrossLandEntersAndExitsOnce) {
    struct Case {
        const char* name;
        bool kinematicSphereTrigger;
    };
    for (const Case& k : {Case{"dynamic capsule by velocity", false}, Case{"kinematic sphere trigger", true}}) {
        SCOPED_TRACE(k.name);
        ColliderId walker;
        BodyId body;
        if (k.kinematicSphereTrigger) {
            BodyDesc d;
            d.type = BodyType::Kinematic;
            d.position = {-5, 0.305f, 0};
            body = world.addBody(d);
            // Just clear of the ground, it dips below the land surface 0.01 up.
            walker = world.addCollider(body, ColliderDesc::sphere(0.3f).onLayer(kUnit).asTrigger());
        } else {
            body = addWalker(-5, &walker);
        }
        const auto events = run(250, [&](int i) {
            if (k.kinematicSphereTrigger)
                world.moveKinematic(body, {-5 + 0.05f * (i + 1), 0.305f, 0}, glm::quat(1, 0, 0, 0));
            else
                world.setLinearVelocity(body, {2.5f, world.linearVelocity(body).y, 0});
        });
        EXPECT_GT(world.position(body).x, 6.0f);
        EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, land, walker), 1);
        EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, land, walker), 1);
        // A trigger meeting a trigger: both sides hear of it.
        const int own = k.kinematicSphereTrigger ? 1 : 0;
        EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, walker, land), own);
        EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, walker, land), own);
        EXPECT_EQ(events.size(), size_t(2 + 2 * own));
        // The solid ground is no trigger: nothing about it.
        for (const auto& e : events) EXPECT_NE(e.other, ground);
        world.removeBody(body);
        world.step(kStep);
    }
}

TEST_F(Island, RebuildingLandUnderAStandingBodyKeepsItInside) {
    ColliderId walker;
    const BodyId body = addWalker(0, &walker);
    auto events = run(50);
    ASSERT_EQ(count(events, TriggerEvent::Kind::Enter, land, walker), 1);

    // The land grows twice, with a different triangle count each time; the id stays.
    const auto bigger = grid(-4, -4, 6, 4, 0.01f, 7);
    ASSERT_TRUE(world.rebuildMesh(land, bigger.vertices, bigger.indices));
    events = run(5);
    Mesh m;
    const auto biggest = grid(-8, -8, 8, 8, 0.01f, 3);
    m.vertices = biggest.vertices;
    m.subMeshes = {biggest.indices};
    ASSERT_TRUE(world.rebuildMesh(land, m));
    const auto more = run(5);
    events.insert(events.end(), more.begin(), more.end());
    EXPECT_TRUE(events.empty());

    // Land cut back to a triangle whose bounding box still holds the body but whose surface
    // passes 0.08 beside it: a real exit. An empty mesh meets nothing.
    ASSERT_TRUE(world.rebuildMesh(land, {{-4, 0.01f, 4}, {4, 0.01f, 4}, {4, 0.01f, -3}}, {0, 1, 2}));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Exit, land, walker), 1);
    ASSERT_TRUE(world.rebuildMesh(land, bigger.vertices, bigger.indices));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Enter, land, walker), 1);
    ASSERT_TRUE(world.rebuildMesh(land, {}, {}));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Exit, land, walker), 1);
    EXPECT_TRUE(world.contains(land));
    EXPECT_NEAR(world.position(body).y, 0.9f, 0.05f);
}

TEST_F(Island, SolidGroundRebuiltUnderASleepingBodyStillHoldsIt) {
    const BodyId body = addWalker(0);
    run(200);  // long enough to fall asleep
    const auto g = grid(-30, -30, 30, 30, 0.0f, 5);
    ASSERT_TRUE(world.rebuildMesh(ground, g.vertices, g.indices));
    run(100);
    EXPECT_NEAR(world.position(body).y, 0.9f, 0.05f);
}

TEST_F(Island, RemovingWhileOverlappingReportsExitWithUserIds) {
    ColliderId walker;
    BodyId body = addWalker(0, &walker);
    run(10);
    world.removeBody(body);
    EXPECT_FALSE(world.contains(walker));
    auto events = run(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TriggerEvent::Kind::Exit);
    EXPECT_EQ(events[0].other, walker);
    EXPECT_EQ(events[0].triggerUserId, 7u);
    EXPECT_EQ(events[0].otherUserId, 101u);
    EXPECT_TRUE(run(3).empty());

    // Same the other way round: the trigger goes away under a standing body.
    body = addWalker(0, &walker);
    run(10);
    world.removeCollider(land);
    events = run(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TriggerEvent::Kind::Exit);
    EXPECT_EQ(events[0].trigger, land);
}

TEST_F(Island, TriggerOfASleepingBodySeesOthersComeAndGo) {
    // A body asleep on the ground with a blade in front of it (a sphere trigger 1 ahead).
    BodyDesc d;
    d.position = {6, 0.9f, 0};
    d.angularFactor = {0, 1, 0};
    const BodyId sleeper = world.addBody(d);
    world.addCollider(sleeper, ColliderDesc::capsule(0.3f, 1.8f).onLayer(kUnit));
    const ColliderId blade = world.addCollider(sleeper, ColliderDesc::sphere(0.4f).at({1, 0, 0}).onLayer(kUnit).asTrigger());
    run(200);  // long enough to fall asleep

    // Another body walks through the blade, clear of the sleeper's capsule. Its capsule sits
    // off its body's origin, so its shape is a compound.
    BodyDesc w;
    w.position = {7, 0, -4};
    w.angularFactor = {0, 1, 0};
    const BodyId walker = world.addBody(w);
    const ColliderId capsule = world.addCollider(walker, ColliderDesc::capsule(0.3f, 1.8f).at({0, 0.9f, 0}).onLayer(kUnit));
    const auto events = run(200, [&](int) { world.setLinearVelocity(walker, {0, world.linearVelocity(walker).y, 2.5f}); });
    EXPECT_GT(world.position(walker).z, 4.0f);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, blade, capsule), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, blade, capsule), 1);
    EXPECT_NEAR(world.position(sleeper).x, 6.0f, 1e-3f);
}

// A tower: a kinematic body with a trigger volume, standing on land. Bullet keeps kinematic
// bodies awake for good; the volume's overlaps must still change exactly when something moves.
TEST_F(Island, KinematicTriggerAtRestKeepsItsOverlapsUntilSomethingMoves) {
    BodyDesc d;
    d.type = BodyType::Kinematic;
    d.position = {0, 0, 0};
    const BodyId tower = world.addBody(d);
    const ColliderId volume = world.addCollider(tower, ColliderDesc::box({0.6f, 0.5f, 0.6f}).at({0, 0.5f, 0}).asTrigger());
    auto events = run(5);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, volume, land), 1);
    EXPECT_TRUE(run(100).empty());

    // A walker passes through the volume.
    ColliderId walker;
    const BodyId body = addWalker(0, &walker);
    world.setPosition(body, {0, 0.9f, 5});
    events = run(300, [&](int) { world.setLinearVelocity(body, {0, world.linearVelocity(body).y, -2.5f}); });
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, volume, walker), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, volume, walker), 1);

    // The tower placed off the land and back; then the land moved from under it.
    world.moveKinematic(tower, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Exit, volume, land), 1);
    EXPECT_TRUE(run(50).empty());
    world.moveKinematic(tower, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Enter, volume, land), 1);
    world.setColliderPose(land, {8, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(count(run(1), TriggerEvent::Kind::Exit, volume, land), 1);
    EXPECT_TRUE(run(20).empty());
}

TEST_F(Island, PinningABodyInPlaceKeepsItsOverlapsAndGround) {
    ColliderId walker;
    const BodyId body = addWalker(0, &walker);
    auto events = run(20);
    ASSERT_EQ(count(events, TriggerEvent::Kind::Enter, land, walker), 1);
    // Pinned and let go again and again, as soldiers are when they stab or are hit.
    events = run(100, [&](int i) {
        if (i % 20 == 0) world.setKinematic(body, true);
        if (i % 20 == 15) world.setKinematic(body, false);
    });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(world.bodyType(body), BodyType::Dynamic);
    EXPECT_NEAR(world.position(body).y, 0.9f, 0.05f);
    // Still a dynamic body that walks out and leaves.
    events = run(150, [&](int) { world.setLinearVelocity(body, {2.5f, world.linearVelocity(body).y, 0}); });
    EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, land, walker), 1);
    EXPECT_NEAR(world.position(body).y, 0.9f, 0.05f);
}

TEST(PhysicsWorldTriggers, StaticCollidersMeetWhenPlacedAndOnlyThen) {
    PhysicsWorld world;
    const ColliderId box = world.addCollider({}, ColliderDesc::box({0.5f, 0.5f, 0.5f}).at({0, 0, 0}));
    const ColliderId zone = world.addCollider({}, ColliderDesc::sphere(0.5f).at({3, 0, 0}).asTrigger());
    auto kinds = [&](float dt) {
        world.step(dt);
        std::string out;
        for (const auto& e : world.triggerEvents())
            if (e.trigger == zone && e.other == box) out += e.kind == TriggerEvent::Kind::Enter ? "enter " : "exit ";
        return out;
    };
    EXPECT_EQ(kinds(kStep), "");
    world.setColliderPose(zone, {0.9f, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(kinds(kStep), "enter ");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kinds(kStep), "");
    // A step of no length moves nothing but still tests triggers.
    world.setColliderPose(zone, {3, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(kinds(0.0f), "exit ");
    world.setColliderPose(zone, {0, 0.9f, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(kinds(0.0f), "enter ");
}

// Spheres and capsules that are triggers on bodies (a crowd's blades) are tested apart from
// Bullet's broadphase: they must still meet every kind of shape, either way round, and stay
// visible to every query, wherever their bodies have moved.
TEST_F(Island, BladesOnBodiesMeetEveryShapeAndAnswerQueries) {
    world.setGravity({0, 0, 0});
    auto blade = [&](glm::vec3 at, ColliderId* trigger) {
        BodyDesc d;
        d.position = at;
        const BodyId b = world.addBody(d);
        *trigger = world.addCollider(b, ColliderDesc::sphere(0.5f).onLayer(kUnit).asTrigger());
        return b;
    };
    ColliderId t, other;
    const BodyId body = blade({0, 1, 0}, &t);
    const BodyId otherBody = blade({-0.8f, 1, 0}, &other);                                     // another blade
    const ColliderId box = world.addCollider({}, ColliderDesc::box({0.4f, 0.4f, 0.4f}).at({0.8f, 1, 0}));  // Bullet's algorithm
    BodyDesc c;
    c.position = {0, 1, 0.75f};
    const ColliderId capsule = world.addCollider(world.addBody(c), ColliderDesc::capsule(0.3f, 1).onLayer(kUnit));
    const ColliderId far = world.addCollider({}, ColliderDesc::box({0.4f, 0.4f, 0.4f}).at({3, 1, 0}));
    const ColliderId zone = world.addCollider({}, ColliderDesc::box({1.5f, 0.1f, 1.5f}).at({0, 0.6f, 0}).asTrigger());

    auto events = run(1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, box), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, capsule), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, other), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, other, t), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, zone, t), 1);  // a trigger Bullet tests meets a blade
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, zone), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, far), 0);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, ground), 0);  // 0.5 above it
    EXPECT_TRUE(run(3).empty());

    // The blade walks over to the far box: it leaves the rest, and meets the box it reaches.
    world.setPosition(body, {2.2f, 1, 0});
    events = run(1);
    for (ColliderId gone : {box, capsule, other, zone}) EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, t, gone), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, zone, t), 1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, t, far), 1);
    // What it meets going away reports the exit, and nothing is left pointing at it.
    world.removeCollider(far);
    events = run(1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Exit, t, far), 1);
    world.removeBody(otherBody);
    for (const TriggerEvent& e : run(2)) {
        EXPECT_EQ(e.kind, TriggerEvent::Kind::Exit);
        EXPECT_TRUE(e.trigger == other || e.other == other);
    }

    // Queries see it where it now stands, and only when they ask for triggers.
    const QueryFilter blades(1u << kUnit, true), solids(1u << kUnit, false);
    const glm::vec3 from{5, 1, 0}, west{-1, 0, 0};
    auto ray = world.raycast(from, west, 10, blades);
    ASSERT_TRUE(ray.has_value());
    EXPECT_EQ(ray->collider, t);
    EXPECT_NEAR(ray->distance, 2.3f, 1e-3f);
    EXPECT_FALSE(world.raycast(from, west, 10, solids).has_value());
    const auto fan = world.raycastFan(from, {west, {0, 0, 1}}, 10, blades);
    ASSERT_TRUE(fan[0].has_value());
    EXPECT_EQ(fan[0]->collider, t);
    EXPECT_FALSE(fan[1].has_value());
    const auto sphere = world.sphereCast(from, 0.25f, west, 10, blades);
    ASSERT_TRUE(sphere.has_value());
    EXPECT_EQ(sphere->collider, t);
    EXPECT_NEAR(sphere->distance, 2.05f, 0.02f);
    const auto cube = world.boxCast(from, {0.25f, 0.25f, 0.25f}, glm::quat(1, 0, 0, 0), west, 10, blades);
    ASSERT_TRUE(cube.has_value());
    EXPECT_EQ(cube->collider, t);
    EXPECT_EQ(world.overlapSphere({2.9f, 1, 0}, 0.3f, blades), std::vector<ColliderId>{t});
    EXPECT_TRUE(world.overlapSphere({2.9f, 1, 0}, 0.3f, solids).empty());
    world.setPosition(body, {4, 1, 3});
    const glm::vec3 beside{5, 1, 3};
    ray = world.raycast(beside, west, 10, blades);
    ASSERT_TRUE(ray.has_value());
    EXPECT_NEAR(ray->distance, 0.5f, 1e-3f);
    // Switched off, it is gone from queries.
    world.setColliderEnabled(t, false);
    EXPECT_FALSE(world.raycast(beside, west, 10, blades).has_value());
    world.setColliderEnabled(t, true);
    world.setColliderLayer(t, 3);
    EXPECT_FALSE(world.raycast(beside, west, 10, blades).has_value());
    EXPECT_TRUE(world.raycast(beside, west, 10, {1u << 3, true}).has_value());
}

// A blade at the far end of a box must meet it whatever the box's width: the boxes that start
// far behind a blade along x are the ones a sweep can skip by mistake.
TEST_F(Island, BladesMeetBoxesOfEveryWidthFromTheirFarEnd) {
    world.setGravity({0, 0, 0});
    struct Case {
        float half;  // half the box's width along x
        ColliderId box{};
        ColliderId inside{}, beside{};  // a blade at its far end, and one clear of its near end
    };
    std::vector<Case> cases{{0.3f}, {0.9f}, {1.8f}, {3.0f}};
    auto blade = [&](float x, float z) {
        BodyDesc d;
        d.position = {x, 1, z};
        return world.addCollider(world.addBody(d), ColliderDesc::sphere(0.5f).onLayer(kUnit).asTrigger());
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        const float x = -12.0f + 8.0f * static_cast<float>(i), z = 10;
        c.box = world.addCollider({}, ColliderDesc::box({c.half, 0.4f, 0.4f}).at({x, 1, z}));
        c.inside = blade(x + c.half - 0.2f, z);
        c.beside = blade(x - c.half - 1.0f, z);
        for (int k = 0; k < 6; ++k) blade(x + c.half - 0.1f * static_cast<float>(k), z + 3);  // soldiers in the sweep
    }
    const auto events = run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half);
        EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, c.inside, c.box), 1);
        EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, c.beside, c.box), 0);
    }
}

TEST_F(Island, LayerMatrixFiltersContactsAndTriggers) {
    struct Case {
        const char* name;
        int groundUnit;   // 1: unit meets ground, 0: it does not
        int landUnit;
        bool changeAfterLanding;  // switch the matrix while already resting
    };
    for (const Case& k : {Case{"all meet", 1, 1, false}, Case{"ground ignores units", 0, 1, false},
                          Case{"land ignores units", 1, 0, false}, Case{"ground cut off mid-rest", 0, 1, true}}) {
        SCOPED_TRACE(k.name);
        PhysicsWorld w;
        const auto g = grid(-20, -20, 20, 20, 0.0f, 4);
        const auto t = grid(-2, -2, 2, 2, 0.01f);
        w.addCollider({}, ColliderDesc::mesh(g.vertices, g.indices));
        const ColliderId l = w.addCollider({}, ColliderDesc::mesh(t.vertices, t.indices).onLayer(kLand).asTrigger());
        if (!k.changeAfterLanding) w.setLayersCollide(0, kUnit, k.groundUnit);
        w.setLayersCollide(kLand, kUnit, k.landUnit);
        BodyDesc d;
        d.position = {0, 0.95f, 0};
        const BodyId b = w.addBody(d);
        w.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f).onLayer(kUnit));
        int enters = 0;
        for (int i = 0; i < 80; ++i) {
            if (k.changeAfterLanding && i == 30) w.setLayersCollide(0, kUnit, false);
            w.step(kStep);
            for (const auto& e : w.triggerEvents()) enters += e.trigger == l && e.kind == TriggerEvent::Kind::Enter;
        }
        if (k.groundUnit && !k.changeAfterLanding)
            EXPECT_NEAR(w.position(b).y, 0.9f, 0.05f);
        else
            EXPECT_LT(w.position(b).y, -1.0f);
        EXPECT_EQ(enters, k.landUnit);
    }
}

TEST_F(Island, CapsuleFallsOntoMeshAndRests) {
    BodyDesc d;
    d.position = {1, 4, 1};
    const BodyId b = world.addBody(d);
    world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f));
    run(200);
    EXPECT_NEAR(world.position(b).y, 0.9f, 0.05f);
    EXPECT_NEAR(world.position(b).x, 1.0f, 0.05f);
    EXPECT_LT(glm::length(world.linearVelocity(b)), 0.05f);
}

TEST_F(Island, CapsulesRestOnTheMeshUprightLyingOrSunkIn) {
    struct Case {
        const char* name;
        float y;          // start height of the centre
        glm::quat turn;   // start rotation
        float restY;      // where the centre comes to rest
        float upY;        // the capsule's axis, Y part, at rest
    };
    const glm::quat upright(1, 0, 0, 0), lying = glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1));
    for (const Case& k : {Case{"upright", 2.0f, upright, 0.9f, 1.0f}, Case{"lying", 1.0f, lying, 0.3f, 0.0f},
                          Case{"sunk through the ground", 0.4f, upright, 0.9f, 1.0f}}) {
        SCOPED_TRACE(k.name);
        BodyDesc d;
        d.position = {3.3f, k.y, -2.7f};  // over a triangle, off its edges
        d.rotation = k.turn;
        const BodyId b = world.addBody(d);
        world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f));
        run(150);
        EXPECT_NEAR(world.position(b).y, k.restY, 0.03f);
        EXPECT_NEAR(std::abs((world.rotation(b) * glm::vec3(0, 1, 0)).y), k.upY, 0.02f);
        EXPECT_LT(glm::length(world.linearVelocity(b)), 0.05f);
        world.removeBody(b);
    }
}

// Boxes take capsules through the world's own contact test, which must stand them where
// Bullet's would, whichever of the two came first into the world.
TEST(PhysicsWorldContacts, CapsulesRestOnABoxUprightLyingSunkInOrOffsetOnTheirBody) {
    struct Case {
        const char* name;
        float x, y;       // start place of the body (the box's edge is at x = 3)
        glm::quat turn;   // start rotation
        float offsetY;    // the capsule's place on its body
        float restY;      // where the body comes to rest
        float upY;        // the capsule's axis, Y part, at rest
    };
    const glm::quat upright(1, 0, 0, 0), lying = glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1));
    for (bool boxFirst : {true, false})
        for (const Case& k : {Case{"upright", 0.5f, 2.0f, upright, 0, 0.9f, 1.0f},
                              Case{"lying", 0.5f, 1.0f, lying, 0, 0.3f, 0.0f},
                              Case{"lying with an end out over the edge", 2.6f, 1.0f, lying, 0, 0.3f, 0.0f},
                              Case{"sunk into the box", 0.5f, 0.4f, upright, 0, 0.9f, 1.0f},
                              Case{"offset on its body", 0.5f, 1.0f, upright, 0.9f, 0.0f, 1.0f}}) {
            SCOPED_TRACE(std::string(k.name) + (boxFirst ? ", box first" : ", capsule first"));
            PhysicsWorld world;
            auto addBox = [&] { world.addCollider({}, ColliderDesc::box({3, 0.5f, 3}).at({0, -0.5f, 0})); };
            if (boxFirst) addBox();
            BodyDesc d;
            d.position = {k.x, k.y, -0.4f};
            d.rotation = k.turn;
            const BodyId b = world.addBody(d);
            world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f).at({0, k.offsetY, 0}));
            if (!boxFirst) addBox();
            for (int i = 0; i < 150; ++i) world.step(kStep);
            EXPECT_NEAR(world.position(b).y, k.restY, 0.03f);
            EXPECT_NEAR(std::abs((world.rotation(b) * glm::vec3(0, 1, 0)).y), k.upY, 0.02f);
            EXPECT_LT(glm::length(world.linearVelocity(b)), 0.05f);
        }
}

// A body that cannot turn, with one part off its origin (a soldier's capsule above its feet):
// the body reads, moves, grows and carries its trigger from its own origin throughout, and
// keeps doing so once it may turn again.
TEST(PhysicsWorldBodies, ALonePartOffTheOriginOfABodyThatCannotTurn) {
    PhysicsWorld world;
    world.addCollider({}, ColliderDesc::box({10, 0.5f, 10}).at({0, -0.5f, 0}));
    BodyDesc d;
    d.position = {0, 0.5f, 0};
    d.angularFactor = glm::vec3(0.0f);
    const BodyId b = world.addBody(d);
    const ColliderId trunk = world.addCollider(b, ColliderDesc::capsule(0.3f, 1.8f).at({0, 0.9f, 0}));
    const ColliderId blade = world.addCollider(b, ColliderDesc::sphere(0.2f).at({0, 0.9f, 0.5f}).asTrigger());
    for (int i = 0; i < 100; ++i) world.step(kStep);
    EXPECT_NEAR(world.position(b).y, 0.0f, 0.02f) << "rests on its feet";
    EXPECT_LT(glm::length(world.linearVelocity(b)), 0.05f);

    // Rays from the side at the trunk's height and at the blade's: each finds its own part.
    auto side = [&](float y, float z) { return world.raycast({-5, y, z}, {1, 0, 0}, 20); };
    auto expectSide = [&](float y, float z, ColliderId c, float distance) {
        SCOPED_TRACE("ray at y " + std::to_string(y) + ", z " + std::to_string(z));
        const auto hit = side(y, z);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, c);
        EXPECT_EQ(hit->body, b);
        EXPECT_NEAR(hit->distance, distance, 0.02f);
    };
    expectSide(0.9f, 0, trunk, 4.7f);
    expectSide(0.9f, 0.5f, blade, 4.8f);

    world.setPosition(b, {2, 0, 0});
    EXPECT_EQ(world.position(b), glm::vec3(2, 0, 0));
    expectSide(0.9f, 0, trunk, 6.7f);
    expectSide(0.9f, 0.5f, blade, 6.8f);
    world.setRotation(b, glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0)));  // the blade turns to +x
    EXPECT_NEAR(glm::distance(world.position(b), glm::vec3(2, 0, 0)), 0.0f, 1e-5f);
    expectSide(0.9f, 0, trunk, 6.7f);
    EXPECT_EQ(world.raycast({2.5f, 5, 0}, {0, -1, 0}, 10)->collider, blade);

    // Grown in place, twice the size: the feet stay put.
    ASSERT_TRUE(world.resizeCollider(trunk, ColliderDesc::capsule(0.6f, 3.6f).at({0, 1.8f, 0})));
    EXPECT_NEAR(glm::distance(world.position(b), glm::vec3(2, 0, 0)), 0.0f, 1e-5f);
    expectSide(2.5f, 0, trunk, 6.4f);
    for (int i = 0; i < 50; ++i) world.step(kStep);
    EXPECT_NEAR(world.position(b).y, 0.0f, 0.02f);

    // Free to turn: the part goes back inside a compound, and nothing moves.
    const glm::vec3 before = world.position(b);
    world.setAngularFactor(b, glm::vec3(1.0f));
    EXPECT_NEAR(glm::distance(world.position(b), before), 0.0f, 1e-5f);
    expectSide(2.5f, before.z, trunk, 6.4f + before.x - 2.0f);
    world.setAngularFactor(b, glm::vec3(0.0f));
    EXPECT_NEAR(glm::distance(world.position(b), before), 0.0f, 1e-5f);
    expectSide(2.5f, before.z, trunk, 6.4f + before.x - 2.0f);

    // A lone part at the origin of a body that may turn is the body's shape as well.
    BodyDesc free;
    free.position = {-2, 3, 5};
    const BodyId ball = world.addBody(free);
    const ColliderId round = world.addCollider(ball, ColliderDesc::sphere(0.5f));
    ASSERT_TRUE(world.resizeCollider(round, ColliderDesc::sphere(1.0f)));
    const auto hit = world.raycast({-2, 3, 0}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, round);
    EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
}

TEST_F(Island, RotationLocksHold) {
    ColliderId c;
    const BodyId locked = addWalker(-6, &c);  // locked to Y
    BodyDesc d;
    d.position = {6, 0.9f, 0};
    const BodyId free = world.addBody(d);
    world.addCollider(free, ColliderDesc::capsule(0.3f, 1.8f));
    run(10, [&](int) {
        for (BodyId b : {locked, free}) {
            const glm::vec3 top = world.position(b) + glm::vec3(0, 0.8f, 0);
            world.addForceAtPosition(b, {0, 0, 20}, top);
        }
    });
    world.setAngularVelocity(locked, {5, 0, 0});
    run(5);
    auto up = [&](BodyId b) { return (world.rotation(b) * glm::vec3(0, 1, 0)).y; };
    EXPECT_GT(up(locked), 0.999f);
    EXPECT_LT(up(free), 0.99f);
    EXPECT_GT(world.position(locked).z, 0.1f);  // the force still pushed it along
}

TEST_F(Island, KinematicFlagAndCollisionSwitch) {
    BodyDesc d;
    d.type = BodyType::Kinematic;
    d.position = {0, 3, 0};
    const BodyId b = world.addBody(d);
    const ColliderId c = world.addCollider(b, ColliderDesc::sphere(0.5f));
    run(20);
    EXPECT_FLOAT_EQ(world.position(b).y, 3.0f);
    EXPECT_EQ(world.bodyType(b), BodyType::Kinematic);
    world.setKinematic(b, false);
    EXPECT_EQ(world.bodyType(b), BodyType::Dynamic);
    run(100);
    EXPECT_NEAR(world.position(b).y, 0.5f, 0.05f);

    // Without collision detection it falls through and casts no longer see it.
    const QueryFilter all{~0u, true};
    ASSERT_TRUE(world.raycast({0, 5, 0}, {0, -1, 0}, 10, all).has_value());
    EXPECT_EQ(world.raycast({0, 5, 0}, {0, -1, 0}, 10, all)->collider, c);
    world.setCollisionEnabled(b, false);
    EXPECT_NE(world.raycast({0, 5, 0}, {0, -1, 0}, 10, all)->collider, c);
    run(30);
    EXPECT_LT(world.position(b).y, -0.5f);
}

TEST_F(Island, SolidPartTurnedTriggerStopsTouchingAndReports) {
    BodyDesc d;
    d.position = {5, 0.5f, 5};
    const BodyId b = world.addBody(d);
    const ColliderId c = world.addCollider(b, ColliderDesc::sphere(0.5f).withUserId(55));
    run(20);
    EXPECT_NEAR(world.position(b).y, 0.5f, 0.02f);
    world.setTrigger(c, true);
    EXPECT_TRUE(world.isTrigger(c));
    EXPECT_TRUE(world.contains(c));  // same id
    const auto events = run(1);
    EXPECT_EQ(count(events, TriggerEvent::Kind::Enter, c, ground), 1);
    run(30);
    EXPECT_LT(world.position(b).y, -0.5f);  // no contact response any more
}

TEST(PhysicsWorldHandles, RemovedIdsReadAsAbsent) {
    PhysicsWorld world;
    const BodyId a = world.addBody({});
    const ColliderId ca = world.addCollider(a, ColliderDesc::sphere(1));
    world.removeBody(a);
    const BodyId b = world.addBody({});
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(world.contains(a));
    EXPECT_FALSE(world.contains(ca));
    EXPECT_TRUE(world.contains(b));
    world.setPosition(a, {9, 9, 9});  // no effect on the body now in that slot
    EXPECT_EQ(world.position(b), glm::vec3(0));
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_EQ(world.colliderCount(), 0u);
}

TEST(PhysicsWorldInput, BadCollidersAreRejectedWithAReason) {
    PhysicsWorld world;
    LogCapture log;
    const BodyId dynamic = world.addBody({});
    const auto t = grid(0, 0, 1, 1, 0);
    struct Case {
        const char* name;
        BodyId body;
        ColliderDesc desc;
        const char* reason;
    };
    const Case cases[] = {
        {"index out of range", {}, ColliderDesc::mesh(t.vertices, {0, 1, 99}), "out of range"},
        {"ragged indices", {}, ColliderDesc::mesh(t.vertices, {0, 1}), "multiple of 3"},
        {"mesh on a dynamic body", dynamic, ColliderDesc::mesh(t.vertices, t.indices), "static bodies"},
        {"layer 32", {}, ColliderDesc::sphere(1).onLayer(32), "layer"},
        {"zero radius", {}, ColliderDesc::sphere(0), "radius"},
        {"unknown body", BodyId{5, 3}, ColliderDesc::sphere(1), "does not exist"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        EXPECT_FALSE(world.addCollider(k.body, k.desc).valid());
        EXPECT_TRUE(log.contains(k.reason));
    }
    // A bad rebuild leaves the old triangles in place.
    const ColliderId m = world.addCollider({}, ColliderDesc::mesh(t.vertices, t.indices));
    EXPECT_FALSE(world.rebuildMesh(m, t.vertices, {0, 1, 99}));
    EXPECT_TRUE(world.raycast({0.5f, 1, 0.5f}, {0, -1, 0}, 2).has_value());
    EXPECT_FALSE(world.rebuildMesh(world.addCollider({}, ColliderDesc::sphere(1).at({5, 0, 0})), t.vertices, t.indices));
}

// ---- queries ------------------------------------------------------------------------------

struct Casts : ::testing::Test {
    PhysicsWorld world;
    ColliderId ignored, trigger, wall, ball, ground, low, high;

    void SetUp() override {
        // Along +X from the origin: a box on "Ignore Raycast" at 1, a trigger at 2, a wall at 5,
        // a ball on layer 3 at 10; below, a mesh ground at y = -1.
        ignored = world.addCollider({}, ColliderDesc::box({0.25f, 0.25f, 0.25f}).at({1, 0, 0}).onLayer(2));
        trigger = world.addCollider({}, ColliderDesc::box({0.5f, 0.5f, 0.5f}).at({2, 0, 0}).asTrigger());
        wall = world.addCollider({}, ColliderDesc::box({0.5f, 2, 2}).at({5, 0, 0}));
        ball = world.addCollider({}, ColliderDesc::sphere(1).at({10, 0, 0}).onLayer(3));
        const auto g = grid(-20, -20, 20, 20, -1.0f, 4);
        ground = world.addCollider({}, ColliderDesc::mesh(g.vertices, g.indices));
        // A body of two parts on different layers, at z = -5.
        BodyDesc d;
        d.type = BodyType::Static;
        d.position = {0, 0, -5};
        const BodyId b = world.addBody(d);
        low = world.addCollider(b, ColliderDesc::box({0.5f, 0.5f, 0.5f}).onLayer(4));
        high = world.addCollider(b, ColliderDesc::box({0.5f, 0.5f, 0.5f}).at({0, 2, 0}).onLayer(5));
    }
};

TEST_F(Casts, NearestHitRespectsMaskAndTriggerFlag) {
    const uint32_t all = ~0u;
    struct Case {
        const char* name;
        QueryFilter filter;
        ColliderId Casts::*expected;
        float rayDistance;  // where the surface is, along +X
    };
    const Case cases[] = {
        {"default mask skips layer 2, sees triggers", {}, &Casts::trigger, 1.5f},
        {"all layers", {all, true}, &Casts::ignored, 0.75f},
        {"skipping triggers", {QueryFilter::kDefaultMask, false}, &Casts::wall, 4.5f},
        {"layer 3 only", {1u << 3, true}, &Casts::ball, 9.0f},
    };
    const float r = 0.25f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ColliderId want = this->*k.expected;
        const auto ray = world.raycast({0, 0, 0}, {2, 0, 0}, 50, k.filter);  // direction need not be unit
        ASSERT_TRUE(ray.has_value());
        EXPECT_EQ(ray->collider, want);
        EXPECT_NEAR(ray->distance, k.rayDistance, 1e-3f);
        EXPECT_NEAR(ray->point.x, k.rayDistance, 1e-3f);
        EXPECT_NEAR(ray->normal.x, -1.0f, 1e-3f);

        const auto sphere = world.sphereCast({0, 0, 0}, r, {1, 0, 0}, 50, k.filter);
        ASSERT_TRUE(sphere.has_value());
        EXPECT_EQ(sphere->collider, want);
        EXPECT_NEAR(sphere->distance, k.rayDistance - r, 0.02f);
        EXPECT_NEAR(sphere->normal.x, -1.0f, 0.02f);

        const glm::quat turned = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));  // about the cast axis
        const auto box = world.boxCast({0, 0, 0}, {r, 0.1f, 0.1f}, turned, {1, 0, 0}, 50, k.filter);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->collider, want);
        EXPECT_NEAR(box->distance, k.rayDistance - r, 0.02f);
    }
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 0.5f, {all, true}).has_value());  // too short
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 10).has_value());
}

// Spheres, capsules and boxes are met by exact tests of the world's own, in a fan as in a
// single ray. Bullet's test against a box, a convex cast, met a castle in play some centimetres
// beside its corner, where a fan of the same rays saw nothing.
TEST(PhysicsWorldRays, MeetCapsulesSpheresAndBoxesExactlyInFansToo) {
    // A capsule standing at z = 8 (segment y -0.5..0.5, radius 0.5), a sphere of radius 1 on
    // a body at x = 5, a capsule on a body 1 above its origin at z = -8 (a compound), a
    // trigger sphere at x = -5, a castle (a box 1.5 above its body) and a box turned 30 degrees.
    PhysicsWorld world;
    BodyDesc d;
    d.type = BodyType::Kinematic;
    d.position = {0, 0, 8};
    const ColliderId standing = world.addCollider(world.addBody(d), ColliderDesc::capsule(0.5f, 2));
    d.position = {5, 0, 0};
    const ColliderId ball = world.addCollider(world.addBody(d), ColliderDesc::sphere(1));
    d.position = {0, 0, -8};
    const ColliderId raised = world.addCollider(world.addBody(d), ColliderDesc::capsule(0.5f, 2).at({0, 1, 0}));
    const ColliderId zone = world.addCollider({}, ColliderDesc::sphere(1).at({-5, 0, 0}).asTrigger());
    d.position = {-8.2f, 0, 3.8f};
    const ColliderId castle = world.addCollider(world.addBody(d), ColliderDesc::box({0.8f, 1.5f, 0.8f}).at({0, 1.5f, 0}));
    const ColliderId turned = world.addCollider(
        {}, ColliderDesc::box({1, 1, 1}).at({10, 0, -10}).rotated(glm::angleAxis(0.5235988f, glm::vec3(0, 1, 0))));
    const float past = 0.20943952f * 20;  // 240 degrees, as a ring of 30 rays has it
    struct Case {
        const char* name;
        glm::vec3 from, dir;
        QueryFilter filter;
        ColliderId want;  // invalid: no hit
        float distance;
        glm::vec3 normal;
    };
    const Case cases[] = {
        {"capsule side", {0, 0, 5}, {0, 0, 1}, {}, standing, 2.5f, {0, 0, -1}},
        {"capsule cap from the side", {0, 0.8f, 5}, {0, 0, 1}, {}, standing, 2.6f, {0, 0.6f, -0.8f}},
        {"capsule top from above", {0, 5, 8}, {0, -1, 0}, {}, standing, 4.0f, {0, 1, 0}},
        {"beside the capsule", {0.6f, 0, 5}, {0, 0, 1}, {}, {}, 0, {}},
        {"sphere", {0, 0, 0}, {1, 0, 0}, {}, ball, 4.0f, {-1, 0, 0}},
        {"capsule part off its body", {0, 1, -5}, {0, 0, -1}, {}, raised, 2.5f, {0, 0, 1}},
        {"trigger sphere", {0, 0, 0}, {-1, 0, 0}, {}, zone, 4.0f, {1, 0, 0}},
        {"trigger sphere skipped", {0, 0, 0}, {-1, 0, 0}, {QueryFilter::kDefaultMask, false}, {}, 0, {}},
        {"from inside the sphere", {5, 0, 0}, {1, 0, 0}, {}, {}, 0, {}},
        {"past the castle's corner", {-6.97713947f, 0.999652662f, 3.63264585f}, {std::cos(past), 0, std::sin(past)},
         {}, {}, 0, {}},
        {"the castle's side", {-6, 1, 3.8f}, {-1, 0, 0}, {}, castle, 1.4f, {1, 0, 0}},
        {"a turned box's face", {10, 0, -15}, {0, 0, 1}, {}, turned, 3.8452995f, {-0.5f, 0, -0.8660254f}},
        {"beside the turned box", {11.5f, 0, -15}, {0, 0, 1}, {}, {}, 0, {}},
        {"from inside the turned box", {10, 0, -10}, {1, 0, 0}, {}, {}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto hit = world.raycast(k.from, k.dir, 10, k.filter);
        const auto fan = world.raycastFan(k.from, {k.dir}, 10, k.filter);
        ASSERT_EQ(hit.has_value(), k.want.valid());
        ASSERT_EQ(fan[0].has_value(), k.want.valid());
        if (!hit) continue;
        EXPECT_EQ(hit->collider, k.want);
        EXPECT_NEAR(hit->distance, k.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit->point - (k.from + k.dir * k.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit->normal - k.normal), 0.0f, 1e-4f);
        EXPECT_EQ(fan[0]->collider, hit->collider);
        EXPECT_EQ(fan[0]->distance, hit->distance);
    }
    EXPECT_FALSE(world.raycast({0, 0, 5}, {0, 0, 1}, 2.4f).has_value());  // stops short of it
}

TEST_F(Casts, PartsOfOneBodyAnswerWithTheirOwnIdAndLayer) {
    const auto top = world.raycast({0, 2, -8}, {0, 0, 1}, 10);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->collider, high);
    EXPECT_TRUE(top->body.valid());
    EXPECT_NEAR(top->distance, 2.5f, 1e-3f);
    const auto bottom = world.raycast({0, 5, -5}, {0, -1, 0}, 10, {1u << 4, true});
    ASSERT_TRUE(bottom.has_value());
    EXPECT_EQ(bottom->collider, low);  // the upper part is on a layer outside the mask
    EXPECT_NEAR(bottom->distance, 4.5f, 1e-3f);
}

TEST_F(Casts, CastsLookPastTheColliderTheyStartIn) {
    // A unit standing in front of the wall, casting from inside its own capsule.
    BodyDesc d;
    d.position = {3, 0, 0};
    d.type = BodyType::Kinematic;
    const BodyId self = world.addBody(d);
    world.addCollider(self, ColliderDesc::capsule(0.3f, 1.8f));
    for (const QueryFilter& f : {QueryFilter{}, QueryFilter{QueryFilter::kDefaultMask, true, self}}) {
        SCOPED_TRACE(f.ignoreBody.valid() ? "ignoring its body" : "plain");
        const glm::vec3 from{3, 0.1f, 0};
        const auto ray = world.raycast(from, {1, 0, 0}, 4, f);
        const auto sphere = world.sphereCast(from, 0.1f, {1, 0, 0}, 4, f);
        const auto box = world.boxCast(from, {0.1f, 0, 0.1f}, glm::quat(1, 0, 0, 0), {1, 0, 0}, 4, f);
        ASSERT_TRUE(ray && sphere && box);
        EXPECT_EQ(ray->collider, wall);
        EXPECT_EQ(sphere->collider, wall);
        EXPECT_EQ(box->collider, wall);
        EXPECT_NEAR(ray->distance, 1.5f, 1e-3f);
        EXPECT_NEAR(sphere->distance, 1.4f, 0.02f);
    }
}

TEST_F(Casts, FlatBoxFindsTheGroundBelow) {
    // A 0.2 x 0.2 square of no thickness, 0.2 above the ground, cast 0.5 down.
    const auto hit = world.boxCast({-3, -0.8f, 3}, {0.1f, 0, 0.1f}, glm::angleAxis(0.7f, glm::vec3(0, 1, 0)),
                                   {0, -1, 0}, 0.5f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, ground);
    EXPECT_NEAR(hit->distance, 0.2f, 0.01f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(world.boxCast({-3, -0.8f, 3}, {0.1f, 0, 0.1f}, glm::quat(1, 0, 0, 0), {0, -1, 0}, 0.1f));
}

TEST_F(Casts, OverlapSphereListsEveryColliderTouched) {
    const auto near = world.overlapSphere({1.5f, 0, 0}, 0.75f, {~0u, true});
    EXPECT_EQ(near, (std::vector<ColliderId>{ignored, trigger}));
    EXPECT_EQ(world.overlapSphere({1.5f, 0, 0}, 0.75f), (std::vector<ColliderId>{trigger}));
    EXPECT_TRUE(world.overlapSphere({1.5f, 0, 0}, 0.75f, {QueryFilter::kDefaultMask, false}).empty());
    // Mesh ground and both parts of the body.
    const auto body = world.overlapSphere({0, 0.5f, -5}, 1.6f);
    EXPECT_EQ(body, (std::vector<ColliderId>{ground, low, high}));
}


// A fan of rays must answer exactly as its rays cast one by one: a crowd of capsule bodies
// with trigger parts, loose spheres, boxes and a mesh ground, seen from inside the crowd.
TEST(PhysicsWorldRays, FanAnswersAsItsRaysOneByOne) {
    PhysicsWorld world;
    uint32_t seed = 7;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    const auto g = grid(-12, -12, 12, 12, -0.5f, 6);
    world.addCollider({}, ColliderDesc::mesh(g.vertices, g.indices));
    std::vector<BodyId> bodies;
    for (int i = 0; i < 120; ++i) {
        const glm::vec3 at{random() * 16 - 8, 0.3f, random() * 16 - 8};
        switch (i % 4) {
        case 0:
        case 1: {
            BodyDesc d;
            d.position = at;
            d.rotation = glm::angleAxis(random() * 6.28f, glm::vec3(0, 1, 0));
            const BodyId b = world.addBody(d);
            world.addCollider(b, ColliderDesc::capsule(0.2f, 0.7f).onLayer(kUnit));
            world.addCollider(b, ColliderDesc::sphere(0.2f).at({0, 0, 0.3f}).onLayer(kUnit).asTrigger());
            bodies.push_back(b);
            break;
        }
        case 2: world.addCollider({}, ColliderDesc::sphere(0.1f + random() * 0.4f).at(at).onLayer(kUnit)); break;
        default: world.addCollider({}, ColliderDesc::box({0.3f, 0.6f, 0.2f + random()}).at(at)); break;
        }
    }
    std::vector<glm::vec3> ring;
    for (int i = 0; i < 15; ++i) ring.push_back({std::cos(i * 0.4189f), 0, std::sin(i * 0.4189f)});
    ring.push_back({0, -1, 0});  // down to the ground
    ring.push_back({0, 0, 0});   // no direction: no hit
    ring.push_back({3, 0.2f, -1});  // need not be unit

    int hits = 0;
    for (int k = 0; k < 60; ++k) {
        const glm::vec3 from{random() * 14 - 7, 0.4f, random() * 14 - 7};
        const BodyId self = bodies[size_t(k) % bodies.size()];
        const QueryFilter filters[] = {{~0u, true}, {1u << kUnit, false, self}, {1u << kUnit, true, self}, {1u, false}};
        for (const QueryFilter& f : filters) {
            const auto fan = world.raycastFan(from, ring, 5.0f, f);
            ASSERT_EQ(fan.size(), ring.size());
            for (size_t i = 0; i < ring.size(); ++i) {
                const auto one = world.raycast(from, ring[i], 5.0f, f);
                ASSERT_EQ(fan[i].has_value(), one.has_value()) << "origin " << k << " ray " << i;
                if (!one) continue;
                ++hits;
                EXPECT_EQ(fan[i]->collider, one->collider) << "origin " << k << " ray " << i;
                EXPECT_NEAR(fan[i]->distance, one->distance, 1e-5f);
                EXPECT_NEAR(glm::length(fan[i]->normal - one->normal), 0.0f, 1e-4f);
            }
        }
    }
    EXPECT_GT(hits, 500);  // the crowd is dense enough to test something
}


// Units grow in and shrink away many times a second: a collider resized in place keeps its
// id and its pairs, its overlaps follow the new size, and the other parts of its body still
// answer for themselves.
TEST(PhysicsWorldResize, InPlaceKeepsIdsAndFollowsTheNewSize) {
    PhysicsWorld world;
    BodyDesc d;
    d.type = BodyType::Static;
    const BodyId b = world.addBody(d);
    const ColliderId trunk = world.addCollider(b, ColliderDesc::capsule(0.2f, 1.0f).at({0, 0.5f, 0}).onLayer(4));
    const ColliderId head = world.addCollider(b, ColliderDesc::box({0.1f, 0.1f, 0.1f}).at({0, 2, 0}).onLayer(5));
    const ColliderId reach = world.addCollider({}, ColliderDesc::sphere(0.2f).at({3, 0.5f, 0}).asTrigger());
    world.addCollider({}, ColliderDesc::sphere(0.3f).at({4, 0.5f, 0}));
    world.step(kStep);
    EXPECT_TRUE(world.triggerEvents().empty());

    auto side = [&](float y) { return world.raycast({-5, y, 0}, {1, 0, 0}, 10); };
    ASSERT_TRUE(side(0.5f));
    EXPECT_NEAR(side(0.5f)->distance, 4.8f, 1e-3f);
    ASSERT_TRUE(world.resizeCollider(trunk, ColliderDesc::capsule(0.4f, 2.0f).at({0, 1, 0}).onLayer(4)));
    EXPECT_NEAR(side(0.5f)->distance, 4.6f, 1e-3f);
    EXPECT_EQ(side(0.5f)->collider, trunk);
    ASSERT_TRUE(side(2.0f));
    EXPECT_EQ(side(2.0f)->collider, head);  // the parts of the body did not swap answers

    // The trigger grows to touch its neighbour, then shrinks away from it.
    auto over = [&](int steps) {
        std::vector<std::pair<TriggerEvent::Kind, ColliderId>> seen;
        for (int i = 0; i < steps; ++i) {
            world.step(kStep);
            for (const TriggerEvent& e : world.triggerEvents()) seen.emplace_back(e.kind, e.trigger);
        }
        return seen;
    };
    ASSERT_TRUE(world.resizeCollider(reach, ColliderDesc::sphere(0.8f).at({3, 0.5f, 0}).asTrigger()));
    EXPECT_EQ(over(3), (std::vector<std::pair<TriggerEvent::Kind, ColliderId>>{{TriggerEvent::Kind::Enter, reach}}));
    ASSERT_TRUE(world.resizeCollider(reach, ColliderDesc::sphere(0.75f).at({3, 0.5f, 0}).asTrigger()));
    EXPECT_TRUE(over(3).empty()) << "still touching";
    ASSERT_TRUE(world.resizeCollider(reach, ColliderDesc::sphere(0.2f).at({3, 0.5f, 0}).asTrigger()));
    EXPECT_EQ(over(3), (std::vector<std::pair<TriggerEvent::Kind, ColliderId>>{{TriggerEvent::Kind::Exit, reach}}));

    // Other kinds of shape, meshes and bad sizes are refused and leave the collider as it was.
    const auto g = grid(-1, -1, 1, 1, 0, 1);
    const ColliderId ground = world.addCollider({}, ColliderDesc::mesh(g.vertices, g.indices));
    EXPECT_FALSE(world.resizeCollider(ground, ColliderDesc::mesh(g.vertices, g.indices)));
    EXPECT_FALSE(world.resizeCollider(trunk, ColliderDesc::sphere(1).onLayer(4)));
    EXPECT_FALSE(world.resizeCollider(trunk, ColliderDesc::capsule(-1, 2).at({0, 1, 0}).onLayer(4)));
    EXPECT_NEAR(side(0.5f)->distance, 4.6f, 1e-3f);
}

} // namespace
