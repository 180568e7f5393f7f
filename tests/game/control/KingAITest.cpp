// The rival kings' controller on a small battle built in code: the reactions' numbers (danger
// push, cutting pull, booster pull, repair pull, steering bend), courage after claims, the
// planner's choice and its plans, and the states' reactions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "game/control/KingAI.h"
#include "game/units/Castle.h"
#include "game/units/Holdable.h"
#include "game/units/KingdomScene.h"

namespace {

using game::KingAI;
using game::Polygon;
using game::PolygonHelper;
using game::Unit;
using kingtest::rect;

// A unit of any type: a soldier, a tower, a castle as the seams see them.
class Dummy : public game::Unit {
    ENGINE_COMPONENT(Dummy)
};

// A booster as the king and the controller see it.
class FakeBooster : public game::Holdable {
    ENGINE_COMPONENT(FakeBooster)
public:
    // Only values above 1 count as a multiplier, so a booster made with 1 is still a Holdable but
    // reports false from isMultiplier().
    int value = 1;
    int multiplier() const override { return value; }
    bool isMultiplier() const override { return value > 1; }
    bool OnPickUp() override { return true; }
    void OnRelease() override {}
};

// The fixture's constructor names this layer and booster() puts its objects on it, so both have to
// use the same index.
constexpr int kBoosterLayer = 13;

// Each test gets a fresh scene with a KingAI on the rival kingdom's object, tied to the rival
// king. The controller stays disabled until play starts, so most tests call its reactions and
// state changes directly instead of letting frames drive them.
class KingAITest : public ::testing::Test {
protected:
    KingAITest() {
        // The layer set is copied, edited and put back whole. This comes before the controller is
        // added, so the name already exists when the first frame starts it.
        engine::PhysicsLayers layers = engine::PhysicsSystem::of(scene.world).physics().layers();
        layers.setLayerName(kBoosterLayer, "Booster");
        engine::PhysicsSystem::of(scene.world).setLayers(layers);
        ai = scene.rival.kingdom->object().addComponent<KingAI>();
        ai->self = scene.rival.king;
        scene.frame();  // the controller starts: subscribed, planned, waiting for play
        // Offsets in the tests are measured from this starting position, which does not follow the
        // king once he walks.
        at = scene.rival.king->position();
    }

    // A box of the given size whose face nearest the rival king lies `gap` units along +X.
    Dummy* unitAhead(float gap, Unit::Type type, game::Kingdom* side, glm::vec3 size = {0.2f, 1.0f, 0.4f}) {
        engine::SceneObject* o = scene.world.createObject("Unit");
        o->setLayer(kingtest::KingdomScene::kUnit);
        // The centre is moved out by half the width so that the near face, not the centre, lies at
        // the gap: a gap of 4 with a width of 0.2 puts the centre 4.1 east. Half the height is
        // added so that the box stands on the king's level instead of being sunk into it.
        o->transform().setPosition(at + glm::vec3(gap + size.x / 2, size.y / 2, 0));
        o->addComponent<engine::BoxCollider>()->size = size;
        auto* u = o->addComponent<Dummy>();
        u->type = type;
        u->kingdom = side;
        return u;
    }
    FakeBooster* booster(glm::vec3 offset, int multiplier) {
        // The name matters: a test looks the object up by it to destroy it again.
        engine::SceneObject* o = scene.world.createObject("Booster");
        o->setLayer(kBoosterLayer);
        o->transform().setPosition(at + offset);
        auto* trigger = o->addComponent<engine::SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.3f;
        auto* b = o->addComponent<FakeBooster>();
        b->value = multiplier;
        return b;
    }
    // This one gets no collider and no booster layer, so it serves only as something a king holds
    // and not as a booster lying in range.
    FakeBooster* carried(int multiplier) {
        auto* b = scene.world.createObject("Carried")->addComponent<FakeBooster>();
        b->value = multiplier;
        return b;
    }
    // Called after colliders are placed and before a reaction that looks for them, so that no
    // frame has to pass in between.
    void sync() { engine::PhysicsSystem::of(scene.world).sync(); }
    std::string state() const { return ai->states.ToString(); }

    kingtest::KingdomScene scene;
    KingAI* ai = nullptr;
    glm::vec3 at{0.0f};
};

TEST_F(KingAITest, DangerPushCountsEnemyUnitsByNearnessAndDoubleWhenTheyHuntThisKing) {
    // At a gap of 4 the plain push of 0.2 equals 1 / (4 + 1), and the hunter's 0.4 is twice that.
    // The sign is negative because the unit stands east and the push leads away from it.
    struct Case {
        const char* name;
        Unit::Type type;
        bool enemy;
        bool huntsThisKing;
        float push;  // along X
    } cases[] = {
        {"enemy soldier hunting this king", Unit::Type::Soldier, true, true, -0.4f},
        {"enemy soldier after someone else", Unit::Type::Soldier, true, false, -0.2f},
        {"enemy tower", Unit::Type::Tower, true, true, 0.0f},
        {"enemy castle", Unit::Type::Castle, true, false, 0.0f},
        {"allied soldier", Unit::Type::Soldier, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dummy* u = unitAhead(4.0f, c.type, c.enemy ? scene.player.kingdom : scene.rival.kingdom);
        // A target is set in both branches, so the two enemy soldiers differ only in whom they
        // hunt, not in whether they hunt at all.
        if (c.huntsThisKing) u->target = scene.rival.king;
        else u->target = scene.player.king;
        sync();
        const glm::vec3 push = ai->ReactToDanger();
        EXPECT_NEAR(push.x, c.push, 1e-4f);
        EXPECT_NEAR(push.z, 0.0f, 1e-6f) << "only the ray along +X meets it";
        EXPECT_EQ(push.y, 0.0f);
        // The unit has to be gone before the next case, or its push would be added to that one.
        // The check after the loop relies on this as well, since it expects nothing around.
        scene.world.destroy(&u->object());
        scene.frame();
    }
    EXPECT_EQ(ai->ReactToDanger(), glm::vec3(0.0f)) << "nothing around";
}

TEST_F(KingAITest, CuttingPullGrowsWithTheSquareOfTheEnemysBoosterAdvantage) {
    game::Claim* open = scene.player.claim;
    EXPECT_LT(glm::length(ai->CheckForClaimKillings()), 1e-6f) << "no open enemy trail";
    open->state = game::Claim::State::Active;
    // Nine points on a straight line at x = 3, from z = -2 to z = 2 in steps of 0.5.
    for (int i = 0; i <= 8; ++i) open->path.push_back({3.0f, 0.0f, -2.0f + 0.5f * static_cast<float>(i)});

    const glm::vec3 even = ai->CheckForClaimKillings();
    ASSERT_GT(glm::length(even), 0.0f);
    EXPECT_LT(even.x, 0.0f) << "towards the trail, west of the rival";
    // Only the ratio to the even match is checked, so the trail's distance drops out: 3 / 1
    // squared is 9. Once the rival carries a 3 as well, 3 / 3 brings the weight back to 1. The
    // direction must stay the same, as boosters change the strength alone.
    scene.player.king->booster = carried(3);
    const glm::vec3 boosted = ai->CheckForClaimKillings();
    EXPECT_NEAR(glm::length(boosted) / glm::length(even), 9.0f, 1e-3f) << "a = 3 against a rival without one";
    EXPECT_NEAR(glm::dot(glm::normalize(boosted), glm::normalize(even)), 1.0f, 1e-6f);
    scene.rival.king->booster = carried(3);
    EXPECT_NEAR(glm::length(ai->CheckForClaimKillings()), glm::length(even), 1e-5f) << "an even match weighs 1";

    // A trail whose newest points lie at the rival's feet: it heads for the older part, the
    // part a crossing can cut, not for the head it could never cut.
    scene.player.king->booster = nullptr;
    // Both kings are without boosters again, so what follows depends on the trail's shape and
    // state alone.
    scene.rival.king->booster = nullptr;
    // The points run from oldest to newest, 3, 0.25 and 0.25 away. Only the newest lies off the z
    // axis, so a pull with x near zero shows that it was left out although no other point is
    // nearer.
    open->path = {at + glm::vec3(0, 0, -3), at + glm::vec3(0, 0, -0.25f), at + glm::vec3(0.25f, 0, 0)};
    const glm::vec3 pull = ai->CheckForClaimKillings();
    EXPECT_LT(pull.z, 0.0f);
    EXPECT_NEAR(pull.x, 0.0f, 1e-4f);
    open->path.resize(2);
    EXPECT_LT(glm::length(ai->CheckForClaimKillings()), 1e-6f) << "two points cannot be cut";

    // The trail has three points again, so its length cannot be the reason for the zero pull; only
    // the state can.
    open->path = {at + glm::vec3(0, 0, -3), at, at};
    open->state = game::Claim::State::Ended;
    EXPECT_LT(glm::length(ai->CheckForClaimKillings()), 1e-6f) << "only open trails are hunted";
}

TEST_F(KingAITest, BoosterPullPrefersHigherMultipliersInProportionAndShunsWorseOnes) {
    // Scores: 2 * 2 / (1 + 1) = 2 for the near one, 4 * 4 / (4 + 1) = 3.2 for the far one.
    booster({2, 0, 0}, 1);
    // The score is the squared distance over the multiplier plus one, and the lower score wins.
    // The pull therefore goes east to the near booster at 2, not along z to the stronger one at
    // 3.2.
    booster({0, 0, 4}, 4);
    sync();
    const glm::vec3 first = ai->CheckForBoosters();
    // target = (1, 0, 0) * (1 + 1) / (4 + 1); towards moves a tenth of the way from zero.
    EXPECT_NEAR(first.x, 0.04f, 1e-5f);
    EXPECT_NEAR(first.z, 0.0f, 1e-5f);
    // The smoothed pull is stored in the controller, so each call builds on the one before.
    // Calling the reaction twice in a frame would move it on twice.
    EXPECT_EQ(ai->towards, first);
}

TEST_F(KingAITest, BoosterPullTurnsAwayFromABoosterNoBetterThanTheOneCarried) {
    // The carried 4 beats the 2 on the ground, which turns the pull into a push away from it.
    scene.rival.king->booster = carried(4);
    booster({3, 0, 0}, 2);
    sync();
    float last = 0.0f;
    // Each call closes a tenth of the gap left to -0.3: -0.03 after the first, -0.057 after the
    // second, about -0.195 after the tenth. No frame runs in between, so the king and the booster
    // stay where they are.
    for (int i = 0; i < 10; ++i) {
        const float x = ai->CheckForBoosters().x;
        EXPECT_LT(x, last) << "frame " << i;
        last = x;
    }
    // -(2 + 1) / (9 + 1) approached by 10% a frame.
    EXPECT_NEAR(last, -0.3f * (1.0f - std::pow(0.9f, 10.0f)), 1e-4f);
    // The carried booster has another name, so this finds the one on the ground. With nothing to
    // aim at, the target is zero and one more call leaves nine tenths of the last pull.
    scene.world.destroy(scene.world.find("Booster"));
    scene.frame();
    EXPECT_NEAR(ai->CheckForBoosters().x, last * 0.9f, 1e-4f) << "with none in range it fades";
}

TEST_F(KingAITest, RepairPullHeadsForTheMostDamagedOwnBuilding) {
    EXPECT_EQ(ai->CheckForTowers(), glm::vec3(0.0f)) << "no damaged building";
    game::UnitManager* units = scene.rival.kingdom->units.get();
    auto building = [&](glm::vec3 offset, float health, Unit::Type type, game::Kingdom* side) {
        Dummy* u = unitAhead(0.0f, type, side);
        // The place given by unitAhead is overwritten, so that the distance used in the expected
        // values is exactly the length of the offset.
        u->transform().setPosition(at + offset);
        u->maxHealth = 10.0f;
        u->_health = health;
        // Every unit goes into the rival's own list, whatever its side. The foreign tower is thus
        // seen by the search and has to be turned down because of its kingdom, not because it was
        // never listed.
        units->units.push_back(u);
        return u;
    };
    building({0, 0, -3}, 10.0f, Unit::Type::Tower, scene.rival.kingdom);  // whole
    building({0, 0, -3}, 1.0f, Unit::Type::Tower, scene.player.kingdom);  // someone else's
    building({0, 0, 3}, 1.0f, Unit::Type::Soldier, scene.rival.kingdom);  // no building
    EXPECT_EQ(ai->CheckForTowers(), glm::vec3(0.0f));

    // The castle lacks 2 health and the tower 5. They stand equally far away on opposite sides, so
    // the sign of x tells which of them was chosen.
    building({-2, 0, 0}, 8.0f, Unit::Type::Castle, scene.rival.kingdom);
    building({2, 0, 0}, 5.0f, Unit::Type::Tower, scene.rival.kingdom);
    // The tower at 5 of 10, 2 units east, a king at full health: 10 / (4 * 5 * 1 + 2).
    glm::vec3 pull = ai->CheckForTowers();
    // In the divisor, 4 is the squared distance, 5 the tower's health and 1 the king's share of
    // his full health, which makes 22 and a pull of about 0.455.
    EXPECT_NEAR(pull.x, 10.0f / 22.0f, 1e-4f);
    EXPECT_NEAR(pull.z, 0.0f, 1e-4f);
    // A wounded king is pulled harder.
    scene.rival.king->_health = scene.rival.king->maxHealth * 0.25f;
    // At a quarter of his health the king's share shrinks the divisor to 4 * 5 * 0.25 + 2 = 7, so
    // the pull grows to about 1.43.
    pull = ai->CheckForTowers();
    EXPECT_NEAR(pull.x, 10.0f / (4.0f * 5.0f * 0.25f + 2.0f), 1e-4f);
}

TEST_F(KingAITest, RepairPullIgnoresCastlesTheKingCannotMend) {
    // Only a capital heals; a castle taken from a fallen kingdom stays as it is, so pulling
    // the king to it would pin it at home beside it for good.
    engine::SceneObject* o = scene.world.createObject("Taken Castle");
    o->transform().setPosition(at + glm::vec3(1, 0, 0));
    auto* castle = o->addComponent<game::Castle>();
    castle->kingdom = scene.rival.kingdom;
    castle->maxHealth = 60.0f;
    scene.rival.kingdom->units->units.push_back(castle);
    // One castle serves all the cases. The first two rows differ only in whether it is the
    // capital, so that alone must decide about the pull.
    struct Case {
        const char* name;
        bool capital;
        float health;
        bool pulls;
    } cases[] = {
        {"own capital, damaged", true, 30.0f, true},
        {"taken castle, damaged", false, 30.0f, false},
        {"taken castle, in ruins", false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.rival.kingdom->capital = c.capital ? castle : nullptr;
        castle->_health = c.health;
        const glm::vec3 pull = ai->CheckForTowers();
        if (c.pulls) {
            EXPECT_GT(pull.x, 0.0f);
        } else {
            // An exact zero is expected here: an unmendable castle is left out altogether, not
            // merely given a small weight.
            EXPECT_EQ(pull, glm::vec3(0.0f));
        }
    }
}

TEST_F(KingAITest, SteeringBendsAroundWhatIsAheadAndLeavesOpenGroundAlone) {
    const glm::vec3 v = glm::normalize(glm::vec3(1, 0, 1));
    // The comparison is exact, so with nothing ahead the heading has to come back untouched.
    EXPECT_EQ(ai->SimpleSteer(v), v) << "open ground";
    // A wall whose face lies 1.4 east: the 0.4 sphere, heading north-east, meets it after
    // e = 1 / cos 45 degrees, and its normal weighs 1 / (e^3 + 1).
    unitAhead(1.4f, Unit::Type::Soldier, scene.player.kingdom, {0.2f, 3.0f, 8.0f});
    sync();
    const glm::vec3 bent = ai->SimpleSteer(v);
    // The sphere can go 1.4 - 0.4 = 1 east before it touches, which is about 1.414 along the
    // diagonal. The normal then weighs 1 / 3.83 = 0.26, and adding it turns v into about (0.45,
    // 0.71), or (0.53, 0.85) once normalised. The king still moves east, but less steeply into the
    // wall.
    const float e = 1.0f / v.x;
    const glm::vec3 expected = glm::normalize(v + glm::vec3(-1, 0, 0) / (e * e * e + 1.0f));
    EXPECT_NEAR(bent.x, expected.x, 0.02f);
    EXPECT_NEAR(bent.z, expected.z, 0.02f);
    EXPECT_NEAR(glm::length(bent), 1.0f, 1e-5f);
}

TEST_F(KingAITest, CourageRisesWithEndedClaimsAndFallsWithKilledOnesWithinItsBounds) {
    // For a trail of 40 points an ended claim adds 2, so 3 becomes 5, while 5 stops at the upper
    // bound of 6. A killed one takes 4, so 6 becomes 2, while 3 stops at the lower bound of 1
    // instead of reaching -1.
    struct Case {
        float courage;
        bool ended;
        float after;
    } cases[] = {{3, true, 5}, {5, true, 6}, {3, false, 1}, {6, false, 2}};
    game::Claim* claim = scene.rival.claim;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.courage << (c.ended ? " ended" : " killed"));
        ai->courage = c.courage;
        ai->objective = std::vector<glm::vec3>{at};
        // The trail is refilled for each case, so none depends on what the previous broadcast left
        // of it.
        claim->path.assign(40, glm::vec3(0.0f));
        // No frame runs before the checks: the controller has to react within the broadcast
        // itself.
        game::Channel::Broadcast(c.ended ? "Claim.End" : "Claim.Kill", claim);
        EXPECT_FLOAT_EQ(ai->courage, c.after);
        EXPECT_EQ(state(), "GoHome");
        EXPECT_EQ(ai->objective.has_value(), c.ended) << "a killed claim drops the plan";
    }
    // Another king's claim changes nothing.
    scene.player.claim->path.assign(40, glm::vec3(0.0f));
    game::Channel::Broadcast("Claim.End", scene.player.claim);
    game::Channel::Broadcast("Claim.Kill", scene.player.claim);
    // This 2 is what the last case left behind, a killed claim at courage 6.
    EXPECT_FLOAT_EQ(ai->courage, 2.0f);
}

TEST_F(KingAITest, APlanIsALoopOnTheIslandOutsideTheOwnLandGrownByOne) {
    const Polygon land = scene.rival.land->polygon();
    const auto grown = PolygonHelper::Offset(land, 1.0);
    // Growing a polygon may give no result, so this is asserted before the loop dereferences it.
    ASSERT_TRUE(grown);
    const Polygon island = scene.neutral.land->polygon();
    int plans = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        engine::Random::global().setSeed(seed);
        engine::LogCapture log;
        // The controller is put into CoolDown first, so that a planning error, which sends the
        // king home, would show as a changed state afterwards.
        ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::CoolDown, "CoolDown"));
        const auto plan = ai->GeneratePath();
        EXPECT_TRUE(log.contains("Towers: 0"));
        EXPECT_EQ(state(), "CoolDown") << "no planning error on open ground";
        // A seed may yield no plan, or an empty one, without failing the test; the count after the
        // loop limits this to two of the twelve.
        if (!plan || plan->empty()) continue;
        ++plans;
        // Fewer than three points could not enclose any land.
        EXPECT_GE(plan->size(), 3u);
        for (const glm::vec3& p : *plan) {
            EXPECT_FALSE(PolygonHelper::IsInsideOf(p, *grown)) << p.x << "," << p.z;
            EXPECT_TRUE(PolygonHelper::IsInsideOf(p, island));
            EXPECT_EQ(p.y, 0.0f);
        }
    }
    EXPECT_GE(plans, 10) << "the land's corners are near: nearly every planning finds land";
}

TEST_F(KingAITest, ThePlannerCountsEveryoneElsesTowersAndCastles) {
    auto tagged = [&](Unit::Type type, game::Kingdom* side) {
        Dummy* u = unitAhead(20.0f, type, side);
        // Castles carry this tag too. The tag brings a unit before the planner, and its kingdom
        // then decides whether it counts.
        u->object().setTag("Tower");
    };
    tagged(Unit::Type::Tower, scene.player.kingdom);
    tagged(Unit::Type::Castle, scene.neutral.kingdom);
    tagged(Unit::Type::Tower, scene.rival.kingdom);  // its own: no bonus
    engine::LogCapture log;
    // The returned plan is ignored, because the count is visible only in the log.
    ai->GeneratePath();
    EXPECT_TRUE(log.contains("Towers: 2")) << "the enemy tower and the neutral castle";
}

TEST_F(KingAITest, PlanningFailuresSendTheKingHome) {
    // A Tower tag without a tower: bad level data abandons the plan, and says so.
    engine::SceneObject* fake = scene.world.createObject("Signpost");
    fake->setTag("Tower");
    engine::LogCapture log;
    // Entering the state starts planning at once, and the failure moves on to GoHome before
    // TransitionTo returns.
    ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::ClaimLand, "ClaimLand"));
    EXPECT_EQ(state(), "GoHome");
    // The plan is present but empty, which differs from having none at all, so presence is
    // asserted before the contents are read.
    ASSERT_TRUE(ai->objective);
    EXPECT_TRUE(ai->objective->empty());
    EXPECT_TRUE(log.contains("Signpost"));
    // The signpost has to be gone before the next part, or it would send the king home by itself
    // and hide whether the failed level does.
    scene.world.destroy(fake);
    scene.frame();

    // A failed level: ClaimLand goes home on every attempt.
    scene.play();
    scene.level->Fail();
    for (int i = 0; i < 3; ++i) {
        ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::ClaimLand, "ClaimLand"));
        EXPECT_EQ(state(), "GoHome");
    }
}

// The fixture is not used here, because the land's outline has to be handed to the scene when it
// is built.
TEST(KingAIPlanning, ABigLandIsPlannedOverFramesThenWalkedAsIfPlannedAtOnce) {
    std::vector<glm::vec3> land;  // 160 corners: more work than one frame's slice
    for (int i = 0; i < 160; ++i) {
        // The corners lie on a circle of radius 3 around (7, 0, 0), the position passed to the
        // scene together with the land.
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 160.0f;
        land.push_back({7.0f + 3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a)});
    }
    kingtest::KingdomScene scene(land, {7, 0, 0});
    auto* ai = scene.rival.kingdom->object().addComponent<KingAI>();
    ai->self = scene.rival.king;
    scene.frame();
    const auto claimLand = game::StateMachine::State::Of(ai, &KingAI::ClaimLand, "ClaimLand");

    // The reference plan is made in one call. The same seed is set again before the planning over
    // frames, so both draw the same random numbers and can be compared point by point. A random
    // draw added on one side only would make them differ.
    engine::Random::global().setSeed(5);
    ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::CoolDown, "CoolDown"));
    const auto whole = ai->GeneratePath();
    ASSERT_TRUE(whole && !whole->empty());

    engine::Random::global().setSeed(5);
    ai->states.TransitionTo(claimLand);
    EXPECT_FALSE(ai->objective) << "not made in the first frame";
    ai->direction = glm::vec3(1, 0, 0);
    // The count starts at 1 because the transition has already done the first slice. The limit of
    // 100 ends the loop if no plan ever comes.
    int frames = 1;
    for (; !ai->objective && frames < 100; ++frames) {
        ai->states.OnUpdate();
        EXPECT_EQ(ai->direction, glm::vec3(1, 0, 0)) << "the heading is kept while planning";
    }
    EXPECT_EQ(ai->states.ToString(), "ClaimLand");
    // More than 2 means that at least two updates were needed after the transition, so the work
    // was really spread out.
    EXPECT_GT(frames, 2);
    EXPECT_EQ(ai->objective, whole);

    // Leaving the state drops a plan in the making.
    engine::Random::global().setSeed(5);
    ai->states.TransitionTo(claimLand);
    ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::GoHome, "GoHome"));
    ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::CoolDown, "CoolDown"));
    // This is more updates than the loop above allows for a whole plan, so planning that had
    // survived the change of state would have finished by now.
    for (int i = 0; i < 100; ++i) ai->states.OnUpdate();
    EXPECT_FALSE(ai->objective);
}

TEST_F(KingAITest, ClaimLandDropsAReachedPointAtOnceAndHeadsForTheNextNearest) {
    scene.rival.king->mode = game::King::Mode::Claiming;
    ai->states.TransitionTo(game::StateMachine::State::Of(ai, &KingAI::ClaimLand, "ClaimLand"));
    // Set after the transition, since entering the state starts a plan of its own. The point 0.5
    // east counts as reached, while the other two lie 6 and 3 away on opposite sides along z.
    ai->objective = std::vector<glm::vec3>{at + glm::vec3(0, 0, 6), at + glm::vec3(0.5f, 0, 0), at + glm::vec3(0, 0, -3)};
    ai->direction = glm::vec3(0.0f);
    // The hold is started afresh, so the first update has to drop the reached point while it is
    // still running.
    ai->shouldKeepNextPoint = game::TimedBool(0.5f, true);
    ai->states.OnUpdate();
    ASSERT_EQ(ai->objective->size(), 2u);
    // The heading starts from zero and moves half way to (1, 0, 0), which gives x = 0.5.
    EXPECT_NEAR(ai->direction.x, 0.5f, 1e-3f) << "half way to the heading of the point just reached";
    ai->states.OnUpdate();
    EXPECT_EQ(ai->objective->size(), 2u) << "the next one is 3 away and the hold time runs";
    EXPECT_LT(ai->direction.z, 0.0f) << "turning south to the nearer of the two";
    ai->objective->clear();
    ai->states.OnUpdate();
    EXPECT_EQ(state(), "GoHome") << "a used-up plan sends the king home";
}

TEST_F(KingAITest, ClosestTakesTheLaterOfEquallyNearPoints) {
    // The first and the last point are both 1 away, so keeping the first minimum found would
    // return the wrong one.
    const std::vector<glm::vec3> points{at + glm::vec3(1, 0, 0), at + glm::vec3(3, 0, 0), at + glm::vec3(-1, 0, 0)};
    EXPECT_EQ(ai->Closest(points), points[2]);
    // Were the offset applied, the search would start 50 east and pick points[1], the one furthest
    // east.
    EXPECT_EQ(ai->Closest(points, glm::vec3(50, 0, 0)), points[2]) << "the offset is ignored";
}

TEST_F(KingAITest, TheControllerWaitsForPlayThenPublishesAUnitWish) {
    EXPECT_FALSE(ai->enabled()) << "off until \"Level.Playing\"";
    EXPECT_EQ(ai->velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(ai->action());
    scene.level->StartPlaying();
    // Checked without a frame in between: starting play has to enable the controller directly.
    EXPECT_TRUE(ai->enabled());
    // The king walks only once his mover takes its wishes from the controller.
    scene.rival.mover->input = ai;
    scene.run(0.5f);
    EXPECT_NEAR(glm::length(ai->velocity()), 1.0f, 1e-4f);
    EXPECT_FALSE(ai->action());
    EXPECT_GT(glm::length(scene.rival.king->position() - at), 0.5f) << "the rival walks";

    // Its king gone (the kingdom lives on), the controller goes too.
    scene.rival.king->health(0.0f);
    // Two frames are allowed for the king's death and for the controller's removal after it.
    scene.frame();
    scene.frame();
    EXPECT_TRUE(scene.rival.kingdom->enabled());
    EXPECT_EQ(scene.world.findComponent<KingAI>(), nullptr);
}

TEST_F(KingAITest, AFallenKingdomsControllerStandsDown) {
    scene.level->StartPlaying();
    ai->direction = glm::vec3(1, 0, 0);
    scene.rival.kingdom->Destroy();
    EXPECT_EQ(state(), "CoolDown");
    // With no frame run since the kingdom fell, this is the only update: entering CoolDown eased x
    // from 1 to 0.95, and this makes it 0.9025.
    ai->states.OnUpdate();
    EXPECT_NEAR(ai->direction.x, 0.95f * 0.95f, 1e-5f) << "Enter and Update each ease the heading to rest";
}

} // namespace
