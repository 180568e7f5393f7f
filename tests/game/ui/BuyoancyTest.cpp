// A floating body: no push at or above the water, one body weight per unit of depth below.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"
#include "game/ui/Buyoancy.h"

namespace {

TEST(Buyoancy, PushesUpByItsWeightPerUnitOfDepthBelowTheWater) {
    struct Case {
        const char* name;
        float height;  // relative to the water level
        float netAcceleration;  // along Y, in units of g
    };
    const Case cases[] = {{"above", 1, -1}, {"at the surface", 0, -1}, {"one below", -1, 0}, {"two below", -2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        const float g = -engine::PhysicsSystem::of(world).physics().gravity().y;
        ASSERT_GT(g, 1.0f);
        engine::RigidBody* body = nullptr;
        game::Buyoancy* floats = nullptr;
        {
            engine::World::BuildScope build(world);  // the body is made with its mass
            auto* crate = world.createObject("Crate");
            crate->transform().setPosition({0, -0.5f + c.height, 0});
            crate->addComponent<engine::SphereCollider>()->radius = 0.3f;
            body = crate->addComponent<engine::RigidBody>();
            body->mass = 2.0f;
            floats = crate->addComponent<game::Buyoancy>();
        }
        ASSERT_EQ(floats->waterLevel, -0.5f);

        // One physics step per frame: the push asked for in a frame acts in the next step.
        const float dt = world.time().fixedDeltaTime;
        world.tick(dt);
        ASSERT_EQ(floats->body.get(), body);
        const float before = body->velocity().y;
        world.tick(dt);
        EXPECT_NEAR((body->velocity().y - before) / dt, c.netAcceleration * g, 0.05f * g);
    }
}

TEST(Buyoancy, WithoutABodyItDoesNothing) {
    engine::World world;
    auto* buoy = world.createObject("Buoy");
    buoy->transform().setPosition({0, -3, 0});
    buoy->addComponent<game::Buyoancy>();
    for (int i = 0; i < 3; ++i) world.tick(1.0f / 60.0f);
    EXPECT_EQ(buoy->transform().position(), glm::vec3(0, -3, 0));
}

} // namespace
