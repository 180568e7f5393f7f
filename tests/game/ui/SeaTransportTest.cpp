// A walker that leaves the land becomes a boat within a frame and a walker again when back;
// at sea the boat leans into turns, up to 45 degrees, and sits level going straight.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/World.h"
#include "game/control/Player.h"
#include "game/ui/SeaTransport.h"

namespace {

using game::SeaTransport;

// An island 10 x 10 on the "Area" layer around the origin (its top at 0); a walker with a
// body, a vehicle holding the boat, a wake and an animator, standing on the island.
struct Harbour {
    static constexpr int kArea = 7;
    engine::World world;
    engine::SceneObject* walker = nullptr;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* vehicle = nullptr;
    engine::SceneObject* boat = nullptr;
    engine::ParticleSystem* wake = nullptr;
    engine::Animator* animator = nullptr;
    SeaTransport* sea = nullptr;

    explicit Harbour(glm::vec3 at = {0, 0.1f, 0}) {
        engine::PhysicsLayers layers;
        layers.setLayerName(0, "Default");
        layers.setLayerName(kArea, "Area");
        engine::PhysicsSystem::of(world).setLayers(layers);
        auto* island = world.createObject("Island");
        island->setLayer(kArea);
        island->transform().setPosition({0, -0.5f, 0});
        auto* box = island->addComponent<engine::BoxCollider>();
        box->size = {10, 1, 10};
        box->isTrigger = true;
        // Solid ground that is not land: the sea floor.
        auto* floor = world.createObject("Sea Floor");
        floor->transform().setPosition({0, -0.6f, 0});
        floor->addComponent<engine::BoxCollider>()->size = {100, 1, 100};

        walker = world.createObject("King");
        walker->transform().setPosition(at);
        body = world.createObject("Body", walker);
        vehicle = world.createObject("Vehicle", walker);
        boat = world.createObject("Boat", vehicle);
        wake = world.createObject("Wake", boat)->addComponent<engine::ParticleSystem>();
        animator = walker->addComponent<engine::Animator>();
        auto* mover = walker->addComponent<game::Player>();
        mover->animator = animator;
        sea = walker->addComponent<SeaTransport>();
        sea->ship = boat;
        sea->human = body;
        sea->avatar = vehicle;
        sea->fx = wake;
        sea->player = mover;
    }
    void frame() { world.tick(1.0f / 60.0f); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) frame();
    }
    float shipScale() const { return boat->transform().localScale().x; }
    float humanScale() const { return body->transform().localScale().x; }
    bool sailing() const { return animator->getBool("sailing"); }
    // The avatar's lean about the forward axis, in (-180, 180].
    float roll() const { return std::remainder(vehicle->transform().localEulerAngles().z, 360.0f); }
};

TEST(SeaTransport, StartsAsABoatAndSettlesOnWhatItStandsOnInItsFirstFrame) {
    struct Case {
        const char* name;
        glm::vec3 at;
        bool land;
        float ship, human;  // once the change is over
    };
    const Case cases[] = {{"on the island", {0, 0.1f, 0}, true, 0, 1}, {"at sea", {20, 0, 0}, false, 1, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harbour h(c.at);
        h.frame();
        EXPECT_EQ(h.sea->onLand(), c.land);
        EXPECT_EQ(h.sailing(), !c.land);
        EXPECT_EQ(h.wake->isPlaying(), !c.land);
        h.run(1.0f);
        EXPECT_NEAR(h.shipScale(), c.ship, 1e-4f);
        EXPECT_NEAR(h.humanScale(), c.human, 1e-4f);
        EXPECT_EQ(h.sailing(), !c.land);
    }
}

TEST(SeaTransport, WalkingOffTheLandTurnsItIntoABoatWithinAFrameAndBackAgain) {
    Harbour h;
    h.run(1.0f);
    ASSERT_TRUE(h.sea->onLand());

    h.walker->transform().setPosition({5.5f, 0, 0});  // just past the shore
    h.frame();
    EXPECT_FALSE(h.sea->onLand());
    EXPECT_TRUE(h.sailing());
    EXPECT_TRUE(h.wake->isPlaying());
    EXPECT_TRUE(h.sea->transformation.isActive());
    h.run(0.2f);
    EXPECT_GT(h.shipScale(), 0.3f) << "the boat grows in";
    EXPECT_LT(h.humanScale(), 0.999f) << "the walker sits down";
    h.run(0.5f);  // 0.7 s in all
    EXPECT_FALSE(h.sea->transformation.isActive());
    EXPECT_NEAR(h.shipScale(), 1.0f, 1e-4f);
    EXPECT_NEAR(h.humanScale(), 0.75f, 1e-4f);
    EXPECT_TRUE(h.sailing());

    h.walker->transform().setPosition({4.5f, 0.1f, 0});
    h.frame();
    EXPECT_TRUE(h.sea->onLand());
    EXPECT_FALSE(h.sailing());
    EXPECT_FALSE(h.wake->isPlaying());
    EXPECT_EQ(h.vehicle->transform().localRotation(), glm::quat(1, 0, 0, 0)) << "the lean is reset";
    h.run(0.7f);
    EXPECT_NEAR(h.shipScale(), 0.0f, 1e-4f);
    EXPECT_NEAR(h.humanScale(), 1.0f, 1e-4f);
    EXPECT_FALSE(h.sailing());
}

TEST(SeaTransport, AtSeaGoingStraightSitsLevelWhileASharpTurnLeansUpTo45Degrees) {
    Harbour h({20, 0, 0});
    h.frame();
    ASSERT_FALSE(h.sea->onLand());
    for (int i = 0; i < 120; ++i) {
        h.walker->transform().translate({0, 0, 0.05f});
        h.frame();
        ASSERT_NEAR(h.roll(), 0.0f, 1e-4f) << "frame " << i;
    }

    // Hard to the right: from +Z to +X in one frame.
    h.walker->transform().setEulerAngles({0, 90, 0});
    h.frame();
    EXPECT_NEAR(std::abs(h.roll()), 45.0f, 1e-3f);
    EXPECT_GT(glm::length(h.sea->angular()), 5.0f);
    // The lagging heading catches up, and the lean fades with the turn.
    float last = std::abs(h.roll());
    for (int i = 0; i < 600; ++i) h.frame();
    EXPECT_LT(std::abs(h.roll()), last);
    EXPECT_LT(glm::length(h.sea->angular()), 1.0f);
}

TEST(SeaTransport, WithoutItsPartsItStillSwitchesAndReportsNothing) {
    Harbour h;
    h.sea->ship = nullptr;
    h.sea->human = nullptr;
    h.sea->avatar = nullptr;
    h.sea->fx = nullptr;
    h.sea->player = nullptr;
    h.frame();
    EXPECT_TRUE(h.sea->onLand());
    h.walker->transform().setPosition({20, 0, 0});
    h.run(1.0f);
    EXPECT_FALSE(h.sea->onLand());
}

} // namespace
