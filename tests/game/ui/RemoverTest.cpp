// A remover's trigger destroys its target when something on its layer enters, not otherwise.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/World.h"
#include "game/ui/Remover.h"

namespace {

// Both rows move the same body along the same path; only its layer differs, so the layer alone
// must decide whether the target goes.
TEST(Remover, DestroysItsTargetWhenABodyOnItsLayerEnters) {
    struct Case {
        const char* name;
        int visitorLayer;
        bool removed;
    };
    const Case cases[] = {{"its layer", 9, true}, {"another layer", 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        auto* hint = world.createObject("Hint");
        auto* zone = world.createObject("Zone");
        auto* volume = zone->addComponent<engine::BoxCollider>();
        // The zone spans -1 to 1 on each axis. The visitor starts at x = 5 with radius 0.3, well
        // outside.
        volume->size = {2, 2, 2};
        volume->isTrigger = true;
        auto* remover = zone->addComponent<game::Remover>();
        remover->removeTarget = hint;
        remover->layer = 9;

        auto* visitor = world.createObject("Visitor");
        visitor->setLayer(c.visitorLayer);
        visitor->transform().setPosition({5, 0, 0});
        visitor->addComponent<engine::SphereCollider>()->radius = 0.3f;
        // Kinematic, so the body stays where the test puts it and gravity does not move it between
        // ticks.
        visitor->addComponent<engine::RigidBody>()->isKinematic = true;
        // These ticks let physics see the body outside first, so that the later move counts as
        // entering.
        for (int i = 0; i < 3; ++i) world.tick(1.0f / 60.0f);
        ASSERT_TRUE(engine::Ref<engine::SceneObject>(hint)) << "nothing inside yet";

        // The target may be destroyed in the ticks below, after which the plain pointer must not
        // be used. The Ref can still be asked and turns false.
        engine::Ref<engine::SceneObject> target = hint;
        visitor->transform().setPosition({0, 0, 0});
        for (int i = 0; i < 3; ++i) world.tick(1.0f / 60.0f);
        EXPECT_EQ(!target, c.removed);
    }
}

TEST(Remover, WithoutATargetNothingHappens) {
    engine::World world;
    auto* zone = world.createObject("Zone");
    auto* volume = zone->addComponent<engine::BoxCollider>();
    // The default boxes and spheres share the origin, so the two overlap from the first tick.
    volume->isTrigger = true;
    zone->addComponent<game::Remover>();
    auto* visitor = world.createObject("Visitor");
    visitor->addComponent<engine::SphereCollider>();
    visitor->addComponent<engine::RigidBody>()->isKinematic = true;
    const size_t objects = world.objectCount();
    for (int i = 0; i < 3; ++i) world.tick(1.0f / 60.0f);
    // An unchanged count shows that neither the zone nor the visitor was removed in place of the
    // missing target.
    EXPECT_EQ(world.objectCount(), objects);
}

} // namespace
