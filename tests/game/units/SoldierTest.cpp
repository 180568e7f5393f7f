// Soldiers: arrival, the stab's damage by facing, the ray ring's weights, the nearest enemy
// king and a single death.
#include <gtest/gtest.h>

#include <cmath>

#include "ArmyWorld.h"
#include "engine/runtime/Random.h"
#include "game/units/Soldier.h"

using namespace unittest;
using game::Soldier;

// The count is three times the radius, rounded: 2.5 gives 7.5 and so 8 rays, 0.5 gives 1.5 and so
// 2. A zero radius gives no rays at all.
TEST(SoldierRays, RingSizeIsThreeRaysPerUnitOfReachHalvesToEven) {
    const struct {
        float radius;
        int rays;
    } cases[] = {{5, 15}, {2.5f, 8}, {2, 6}, {10, 30}, {0.5f, 2}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(Soldier::RayCount(c.radius), c.rays) << c.radius;
}

// Two kingdoms without kings and no soldiers at first; each test makes its own through soldier()
// and advances the world only by frames of a sixtieth of a second. Their land lies in opposite
// corners, clear of the origin where the fights happen.
struct SoldierFight : ::testing::Test {
    game::Kingdom* red = nullptr;
    game::Kingdom* blue = nullptr;
    std::unique_ptr<UnitWorld> w;

    void SetUp() override {
        // Seeded before the world is built, so draws made during building and the first frame
        // repeat from run to run as well.
        engine::Random::global().setSeed(7);
        // The callback runs inside the UnitWorld constructor, before `w` is assigned, so it must
        // work through `u`.
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            armyLayers(u.world);
            red = u.addKingdom("Red", false, rect(-10, -10, -6, -6));
            blue = u.addKingdom("Blue", false, rect(6, 6, 10, 10));
        });
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.05 s is 3 frames and
        // 3.5 s is 210.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) w->frame();
    }
    // A red soldier at the origin facing +Z that stands still: arriving, or settled and full
    // grown.
    Soldier* soldier(bool settle) {
        Soldier* s = makeSoldier(w->world, "S", {0, 0, 0});
        s->power = 1.5f;
        // With no speed the soldier stays at the origin, so offsets measured from it hold while
        // frames run.
        s->agent->speed = 0.0f;
        w->frame();
        s->Setup(red);
        // The 3.5 s must outlast the whole arrival; the check below stops a test from silently
        // using a soldier in the wrong state.
        if (settle) run(3.5f);
        EXPECT_EQ(s->initialized, settle);
        // Turned last, after the settling frames, because the expected damage is worked out for a
        // soldier facing exactly +Z.
        s->transform().setRotation(engine::lookRotation({0, 0, 1}));
        return s;
    }
};

// Damage is power times the cosine of the angle between the facing and the enemy, never below
// zero, and doubled before arrival ends. At 45 degrees that is 1.5 x 0.7071, about 1.06; behind,
// the doubling still leaves zero.
TEST_F(SoldierFight, DamageFollowsFacingAndDoublesWhileArriving) {
    const struct {
        bool settled;
        glm::vec3 enemyOffset;
        float damage;  // power 1.5
    } cases[] = {
        {true, {0, 0, 1}, 1.5f},           // square ahead
        {false, {0, 0, 1}, 3.0f},          // the same while arriving
        {true, {1, 0, 1}, 1.5f * 0.7071f}, // at 45 degrees
        {true, {1, 0, 0}, 0.0f},           // exactly beside: nothing at all
        {false, {0, 0, -1}, 0.0f},         // behind
    };
    for (const auto& c : cases) {
        Soldier* s = soldier(c.settled);
        Probe* enemy = makeDummy(w->world, "Enemy", s->position() + c.enemyOffset, blue);
        // Cleared first so that the trigger seen below can only come from this Engage call.
        s->animator->resetTrigger("Stab");
        // Engage reports the damage at once, but the health changes later: it is untouched after 3
        // frames and reduced after 9, on either side of the 6 frames that make a tenth of a
        // second.
        EXPECT_NEAR(s->Engage(*enemy), c.damage, 1e-3f) << c.enemyOffset.x << "," << c.enemyOffset.z;
        EXPECT_EQ(s->animator->isTriggerSet("Stab"), c.damage > 0.0f);
        run(0.05f);
        EXPECT_EQ(enemy->health(), 10.0f) << "the blow lands a tenth of a second later";
        run(0.1f);
        EXPECT_NEAR(enemy->health(), 10.0f - c.damage, 1e-3f);
        // Only a blow that does damage makes the attacker the victim's target.
        EXPECT_EQ(enemy->target.get(), c.damage > 0.0f ? s : nullptr);
        // Both units go, and a frame passes, before the next row puts a new pair in the same
        // place.
        w->world.destroy(&enemy->object());
        w->world.destroy(&s->object());
        w->frame();
    }
}

TEST_F(SoldierFight, AnArrivingSoldierCannotBeHurt) {
    Soldier* s = soldier(false);
    // The setter takes the new health, not a loss. During arrival the call leaves the health at
    // its maximum; the same call after arrival takes effect and sets the Impact trigger.
    s->health(1.0f);
    EXPECT_EQ(s->health(), s->maxHealth);
    run(3.5f);
    ASSERT_TRUE(s->initialized);
    s->health(1.0f);
    EXPECT_EQ(s->health(), 1.0f);
    EXPECT_TRUE(s->animator->isTriggerSet("Impact"));
}

TEST_F(SoldierFight, AnEnemyBodyTouchingTheReachVolumeGetsStabbedAlliesDoNot) {
    Soldier* s = soldier(true);
    // Pinned so that contact with a body only 0.5 away cannot push the soldier off its spot.
    s->body->setPinned(true);
    Probe* ally = makeDummy(w->world, "Ally", s->position() + glm::vec3(0, 0, 0.5f), red);
    // Engage is not called here: a stab has to come from the contact itself as frames run. The 18
    // frames leave time for the delayed blow to land.
    run(0.3f);
    EXPECT_EQ(ally->health(), 10.0f);
    w->world.destroy(&ally->object());
    w->frame();
    Probe* enemy = makeDummy(w->world, "Enemy", s->position() + glm::vec3(0, 0, 0.5f), blue);
    run(0.3f);
    // A stab straight ahead takes 1.5, so a loss of more than 1 proves a blow while allowing for a
    // slightly turned soldier.
    EXPECT_LT(enemy->health(), 10.0f - 1.0f);
    EXPECT_EQ(enemy->target.get(), s);
}

TEST_F(SoldierFight, ANeutralUnitWeighsATenthOfAnEnemyInTheSamePlace) {
    Soldier* s = soldier(true);
    s->body->setPinned(true);
    Probe* enemy = makeDummy(w->world, "Enemy", s->position() + glm::vec3(3, 0, 0), blue);
    w->frame();
    const auto [seenEnemy, enemyWeight] = s->DetectPresence();
    EXPECT_EQ(seenEnemy, enemy);
    // Only the allegiance changes, with no frame in between, so distance and health are the same
    // in both readings.
    enemy->kingdom = w->neutral;
    const auto [seenNeutral, neutralWeight] = s->DetectPresence();
    EXPECT_EQ(seenNeutral, enemy);
    EXPECT_NEAR(neutralWeight * 10.0f, enemyWeight, 1e-6f);
    // d = 3 less the dummy's radius; weight 1 / (d^2 + 1) x (health ratio + 1).
    const float d = 3.0f - 0.2f;
    // At full health the ratio term is 2, and d is 2.8, so the weight is 2 / 8.84, about 0.226;
    // the neutral reading is a tenth of that.
    EXPECT_NEAR(enemyWeight, 2.0f / (d * d + 1.0f), 0.01f);
}

TEST_F(SoldierFight, TheClosestEnemyKingCountsOnlyWithinTwentyFiveUnits) {
    Soldier* s = soldier(true);
    s->body->setPinned(true);
    engine::SceneObject* o = w->world.createObject("Blue King");
    auto* king = o->addComponent<game::King>();
    blue->king = king;
    const struct {
        float x;
        bool found;
    } cases[] = {{24.9f, true}, {25.0f, false}, {30.0f, false}, {3.0f, true}};
    // The limit is exclusive: 24.9 is found and 25 is not. The last row comes back to 3, which
    // leaves the king well in range for the check after the loop.
    for (const auto& c : cases) {
        o->transform().setPosition(s->position() + glm::vec3(c.x, 0, 0));
        EXPECT_EQ(s->FindClosestKing() == king, c.found) << c.x;
    }
    blue->king = nullptr;
    red->king = king;  // its own king is never a candidate
    EXPECT_EQ(s->FindClosestKing(), nullptr);
}

TEST_F(SoldierFight, ALoneSoldierKeepsWalkingToItsLastTarget) {
    Soldier* s = soldier(true);
    // The helper left the speed at zero. At 2 units a second, 3 s would cover 6 units, enough for
    // the 4 to the target, so the check also shows that the soldier stops there.
    s->agent->speed = 2.0f;
    s->targetPos = {4, 0, 0};
    run(3.0f);
    EXPECT_NEAR(s->position().x, 4.0f, 0.6f);
    EXPECT_NEAR(s->position().z, 0.0f, 0.6f);
}

TEST_F(SoldierFight, DeathIsBroadcastOnceAndTheSoldierShrinksAway) {
    Soldier* s = soldier(true);
    // This reference turns false once the object is gone, so it can still be tested when `s` may
    // no longer be used.
    engine::Ref<engine::SceneObject> obj = &s->object();
    ASSERT_EQ(red->units->count(), 1);
    w->events.clear();
    // Three calls that could each kill, with no frame between them, must give one broadcast. The
    // soldier leaves its kingdom's list and loses its agent at once, while its object lives on for
    // the shrinking.
    s->health(0.0f);
    s->Destroy();
    s->health(-1.0f);
    EXPECT_EQ(w->with("broadcast Soldier.Die").size(), 1u);
    EXPECT_EQ(red->units->count(), 0);
    EXPECT_FALSE(s->enabled());
    EXPECT_FALSE(s->agent);
    // The object still exists after 12 frames and is gone after 24, so its removal falls between
    // 0.2 and 0.4 s after death.
    run(0.2f);
    EXPECT_TRUE(obj);
    run(0.2f);
    EXPECT_FALSE(obj);
}

TEST_F(SoldierFight, SetupNamesAndEnlistsIntoTheKingdomAndGrowsFromHalfSize) {
    w->events.clear();
    Soldier* s = soldier(false);
    EXPECT_EQ(s->object().name(), "Red Colours.Soldier");
    EXPECT_EQ(s->object().parent(), &red->units->object());
    EXPECT_EQ(w->with("broadcast Soldier.Enlist"), (std::vector<std::string>{"broadcast Soldier.Enlist Red Colours.Soldier"}));
    // Read straight after Setup, before a frame can start the growth.
    EXPECT_FLOAT_EQ(s->transform().localScale().x, 0.5f);
    run(3.5f);
    EXPECT_NEAR(s->transform().localScale().x, 1.0f, 1e-3f);
}
