// The camera director: the overview before play, the glide to the king on "Level.Playing",
// the framing offset's numbers, and what it does without a profile or a king.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "game/geometry/Claim.h"
#include "game/progression/Me.h"
#include "game/ui/Attacher.h"
#include "game/ui/Follower.h"
#include "game/ui/FollowerConfig.h"
#include "game/units/UnitWorld.h"

namespace {

using game::Attacher;
using game::Follower;
using unittest::rect;
using unittest::UnitWorld;

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Setup {
    float fieldOfView = 30.0f;  // fovM 1
    std::vector<glm::vec3> land = rect(-1, -2.5f, 1, 2.5f);  // area 10
    bool profile = true;
    bool playFirst = false;  // play begins before the director's first frame
};

// The player's kingdom "Blue" (profile, king at its root) at (-6, 0, -5) and a rival "Red"
// at (6, 0, 6); a camera laid out at (0, 30, -30) with the rig, base offset (0, 3, -4).
struct RigWorld {
    explicit RigWorld(const Setup& s = {})
        : w([&](UnitWorld& u) {
              blue = u.addKingdom("Blue", true, s.land);
              blue->transform().setPosition({-6, 0, -5});
              if (s.profile) {
                  me = blue->object().addComponent<game::Me>();
                  me->kingdom = blue;
              }
              u.addKingdom("Red", true, rect(5, 5, 7, 7))->transform().setPosition({6, 0, 6});
              if (!s.playFirst) addRig(u.world, s);
          }) {
        if (s.playFirst) {
            w.play();
            addRig(w.world, s);
        }
    }
    void addRig(engine::World& world, const Setup& s) {
        camera = world.createObject("Camera");
        camera->transform().setPosition({0, 30, -30});
        camera->addComponent<engine::Camera>()->fieldOfView = s.fieldOfView;
        config = camera->addComponent<game::FollowerConfig>();
        config->positionOffset = {0, 3, -4};
        config->movementSpeed = glm::vec3(3.0f);
        config->rotationSpeed = glm::vec3(3.0f);
        follower = camera->addComponent<Follower>();
        follower->config = config;
        attacher = camera->addComponent<Attacher>();
        attacher->follower = follower;
    }
    game::King* king() const { return blue->king.get(); }
    glm::vec3 cameraAt() const { return camera->transform().position(); }

    game::Kingdom* blue = nullptr;
    game::Me* me = nullptr;
    engine::SceneObject* camera = nullptr;
    game::FollowerConfig* config = nullptr;
    Follower* follower = nullptr;
    Attacher* attacher = nullptr;
    UnitWorld w;  // last: built once the pointers above are in place
};

TEST(Attacher, BeforePlayItHoldsAnOverviewBackedOffFromThePlayersKingdomTowardTheField) {
    RigWorld r;
    // Sum of the kingdoms (0, 0, 1), moved 70% toward the origin: C = (0, 0, 0.3). From the
    // jump to (-6, 3, -9) looking at the king, the camera backs off by |(-24, 0, -5.3)| + 3
    // along its view and slides by C - P, plus 2U - (0, 0, 2).
    expectNear(r.cameraAt(), {0, 19.872655f, -28.196874f});
    EXPECT_NEAR(glm::dot(r.camera->transform().forward(), glm::vec3(0, -0.6f, 0.8f)), 1.0f, 1e-5f);
    EXPECT_FALSE(r.follower->enabled());
    EXPECT_EQ(r.follower->state, Follower::State::Waiting);
    EXPECT_EQ(r.follower->followTarget.get(), &r.king()->object());
    EXPECT_EQ(r.follower->lookAtTarget.get(), &r.king()->object());
    expectNear(r.follower->positionOffset, {0, 0.162855f, -0.217140f});

    const glm::vec3 held = r.cameraAt();
    r.king()->transform().setPosition({-4, 0, -3});
    for (int i = 0; i < 60; ++i) r.w.frame();
    EXPECT_EQ(r.cameraAt(), held) << "the start screen's view holds still";
}

TEST(Attacher, PlayGlidesTheCameraFromTheOverviewToTheKing) {
    RigWorld r;
    const glm::vec3 overview = r.cameraAt();
    r.w.play();
    r.w.frame();
    EXPECT_TRUE(r.follower->enabled());
    EXPECT_LT(glm::distance(r.cameraAt(), overview), 0.01f) << "it sets off gently";

    // No step of the way is a jump, and within five seconds it sits behind the king.
    glm::vec3 last = r.cameraAt();
    float longest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        r.w.frame();
        longest = std::max(longest, glm::distance(r.cameraAt(), last));
        last = r.cameraAt();
    }
    EXPECT_LT(longest, 1.0f);
    const glm::vec3 k = r.king()->transform().position();
    expectNear(r.cameraAt(), k + glm::vec3(0, 3, -4) + r.follower->positionOffset, 0.05f);
    const glm::vec3 toKing = glm::normalize(k - r.cameraAt());
    EXPECT_GT(glm::dot(r.camera->transform().forward(), toKing), 0.999f);
}

TEST(Attacher, FramingOffsetGrowsWithLandArmyAndOpenClaim) {
    struct Case {
        const char* name;
        float fieldOfView;
        std::vector<glm::vec3> land;
        std::vector<glm::vec3> army;  // around the king at (-6, 0, -5)
        glm::vec3 claimExtent;        // end minus start marker of an open claim
        float lookAhead;              // config rotationOffset.z
        glm::vec3 baseOffset;
        glm::vec3 expected;
    };
    const glm::vec3 base{0, 3, -4};
    const Case cases[] = {
        // D = 10 / ln(10003) = 1.0857 along the base offset's direction (0, 0.6, -0.8), times 0.25.
        {"land only", 30, rect(-1, -2.5f, 1, 2.5f), {}, {}, 0, base, {0, 0.162855f, -0.217140f}},
        {"a wider lens frames less", 60, rect(-1, -2.5f, 1, 2.5f), {}, {}, 0, base, {0, 0.081428f, -0.108570f}},
        {"large land", 30, rect(-10, -10, 10, 10), {}, {}, 0, base, {0, 3.617051f, -4.822735f}},
        // Mean offset (3, 0, 8) / 4; the camera leans toward it by 0.125 ln 4.
        {"army", 30, rect(-1, -2.5f, 1, 2.5f), {{4, 0, 0}, {0, 0, 8}, {-1, 0, 0}}, {}, 0, base,
         {0.032491f, 0.163307f, -0.131099f}},
        // |c|^2 / 20 = 1.25 more distance.
        {"open claim", 30, rect(-1, -2.5f, 1, 2.5f), {}, {3, 0, 4}, 0, base, {0, 0.350355f, -0.467140f}},
        // 4 * 2 / (D / 10 + 3) along the king's forward (+Z).
        {"look ahead", 30, rect(-1, -2.5f, 1, 2.5f), {}, {}, 2, base, {0, 0.162855f, 0.426242f}},
        {"no base offset", 30, rect(-1, -2.5f, 1, 2.5f), {}, {}, 2, {0, 0, 0}, {0, 0, 0.643383f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigWorld r({.fieldOfView = c.fieldOfView, .land = c.land});
        r.config->rotationOffset = {0, 0, c.lookAhead};
        r.config->positionOffset = c.baseOffset;
        const glm::vec3 k = r.king()->transform().position();
        for (const glm::vec3& at : c.army) {
            auto* soldier = r.w.world.createObject("Soldier")->addComponent<unittest::Probe>();
            r.blue->units->Register(soldier);
            soldier->transform().setPosition(k + at + glm::vec3(0, 0.5f, 0));  // height does not count
        }
        if (c.claimExtent != glm::vec3(0.0f)) {
            auto* claim = r.w.world.createObject("Claim", &r.king()->object())->addComponent<game::Claim>();
            claim->start = r.w.world.createObject("Start");
            claim->end = r.w.world.createObject("End");
            claim->start->transform().setPosition({1, 0, 1});
            claim->end->transform().setPosition(glm::vec3(1, 2, 1) + c.claimExtent);
            claim->state = game::Claim::State::Active;
            r.king()->claim = claim;
            expectNear(r.attacher->UpdateOffset(), c.expected);
            claim->state = game::Claim::State::Ended;  // a closed claim's markers do not count
            expectNear(r.attacher->UpdateOffset(), {0, 0.162855f, -0.217140f});
            continue;
        }
        expectNear(r.attacher->UpdateOffset(), c.expected);
    }
}

TEST(Attacher, DuringPlayTheOffsetMovesAFifthOfTheWayEachFrame) {
    RigWorld r;
    r.w.play();
    r.w.frame();
    const glm::vec3 before = r.follower->positionOffset;
    r.blue->territory->UpdateBounds(rect(-10, -10, 10, 10));  // area 400
    const glm::vec3 target = r.attacher->UpdateOffset();
    r.w.frame();
    expectNear(r.follower->positionOffset, before + (target - before) * 0.2f);
}

TEST(Attacher, WithoutAProfileTheCameraStaysAsLaidOut) {
    RigWorld r({.profile = false});
    for (int i = 0; i < 10; ++i) r.w.frame();
    r.w.play();
    for (int i = 0; i < 10; ++i) r.w.frame();
    EXPECT_EQ(r.cameraAt(), glm::vec3(0, 30, -30));
    EXPECT_TRUE(r.follower->enabled());
    EXPECT_EQ(r.follower->followTarget.get(), nullptr);
}

TEST(Attacher, PlayBegunBeforeItsFirstFrameStillStartsTheChase) {
    // The rig joins a level already playing: its "Level.Playing" has been and gone.
    RigWorld r({.playFirst = true});
    r.w.frame();
    EXPECT_TRUE(r.follower->enabled());
    EXPECT_NE(r.cameraAt(), glm::vec3(0, 30, -30)) << "the overview was still set up";
    for (int i = 0; i < 300; ++i) r.w.frame();
    EXPECT_LT(glm::distance(r.cameraAt(), r.king()->transform().position() + glm::vec3(0, 3, -4) +
                                               r.follower->positionOffset),
              0.05f);
}

TEST(Attacher, WhenTheKingIsGoneTheDirectorLeavesAndTheCameraStays) {
    RigWorld r;
    r.w.play();
    for (int i = 0; i < 120; ++i) r.w.frame();
    const glm::vec3 offset = r.follower->positionOffset;
    r.w.world.destroy(&r.king()->object());
    r.w.frame();
    EXPECT_EQ(r.attacher->UpdateOffset(), glm::vec3(0.0f));
    r.w.frame();
    EXPECT_TRUE(r.w.world.findComponents<Attacher>().empty()) << "the director removed itself";
    EXPECT_EQ(r.follower->positionOffset, offset);
    const glm::vec3 at = r.cameraAt();
    for (int i = 0; i < 30; ++i) r.w.frame();
    EXPECT_EQ(r.cameraAt(), at);
}

} // namespace
