// Levellers: the level bands of the looks, what a level does to each unit in play, towers
// taken again and again, and a shaft that follows health while a castle keeps its height.
#include <gtest/gtest.h>

#include <memory>

#include "ArmyWorld.h"
#include "game/control/Player.h"
#include "game/progression/Upgrades.h"
#include "game/units/Archer.h"
#include "game/units/Castle.h"
#include "game/units/KingLeveler.h"
#include "game/units/SoldierLeveler.h"
#include "game/units/Tower.h"
#include "game/units/TowerLeveler.h"

using namespace unittest;
using game::KingLeveler;
using game::SoldierLeveler;
using game::TowerLeveler;
using Type = game::Unit::Type;

// The expected blend fits 2 * (level - 1) held between 0 and 100: level 9 gives 16, level 60 would
// give 118 and stops at 100, and level -7 ends at 0. The bands stop rising too, so levels 29 and
// 60 wear the same equipment.
TEST(LevelBands, EquipmentAndBulkByLevel) {
    const struct {
        int level, crown, cape, weapon, shield;
        float blend;
    } table[] = {
        {0, 0, 0, 0, 0, 0},    {2, 0, 0, 1, 0, 2},    {4, 1, 1, 1, 1, 6},    {9, 2, 2, 3, 2, 16},
        {19, 4, 3, 6, 4, 36},  {29, 4, 3, 10, 5, 56}, {60, 4, 3, 10, 5, 100}, {-7, 0, 0, 0, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        EXPECT_EQ(KingLeveler::CrownBand(row.level), row.crown);
        EXPECT_EQ(KingLeveler::CapeBand(row.level), row.cape);
        EXPECT_EQ(SoldierLeveler::WeaponBand(row.level), row.weapon);
        EXPECT_EQ(SoldierLeveler::ShieldBand(row.level), row.shield);
        EXPECT_FLOAT_EQ(SoldierLeveler::BlendWeight(row.level), row.blend);
    }
}

// The expected reach fits 1 + ln(3 + level * level / 2) with whole-number division. For level 1
// the half is cut to 0, so levels 0 and 1 share 1 + ln 3 = 2.0986; level 5 gives 1 + ln 15 =
// 3.7081.
TEST(LevelBands, TowerReachByLevel) {
    const struct {
        int level;
        float range;
    } table[] = {{0, 2.0986f}, {1, 2.0986f}, {2, 2.6094f}, {3, 2.9459f}, {5, 3.7081f}, {10, 4.9703f}, {20, 6.3132f}};
    for (const auto& row : table) EXPECT_NEAR(TowerLeveler::Range(row.level), row.range, 1e-3f) << row.level;
}

namespace {

// Two sides with an upgrade store each, and makers for units that belong to no side yet. A test
// sets the levels first, makes a unit, runs a frame and then calls Setup with a side, since it is
// Setup that applies that side's level to the unit's figures.
struct LevelledSide : ::testing::Test {
    std::unique_ptr<UnitWorld> w;
    game::Kingdom* blue = nullptr;
    game::Kingdom* red = nullptr;

    void SetUp() override {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            armyLayers(u.world);
            blue = u.addKingdom("Blue", false, rect(-10, -10, -6, -6));
            red = u.addKingdom("Red", false, rect(6, 6, 10, 10));
            for (game::Kingdom* k : {blue, red}) {
                auto* store = k->object().addComponent<game::Upgrades>();
                store->types = {Type::Soldier, Type::King, Type::Tower};
                store->isAutomatic = true;  // nothing written
                k->upgrades = store;
            }
        });
    }
    void levels(game::Kingdom* k, int level) {
        for (Type t : {Type::Soldier, Type::King, Type::Tower}) k->upgrades->Set(t, level);
    }
    // Adding a half before the cut rounds to the nearest frame, so 1.0 second is 60 frames even if
    // the product falls slightly short.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) w->frame();
    }

    game::King* king(float speed, float health) {
        engine::World::BuildScope build(w->world);
        engine::SceneObject* o = w->world.createObject("King");
        auto* mover = o->addComponent<game::Player>();
        mover->maximumSpeed = speed;
        auto* k = o->addComponent<game::King>();
        // Speed and health are given before Setup, so the level's factors work on these figures
        // and not on the defaults.
        k->player = mover;
        k->maxHealth = k->_health = health;
        o->addComponent<KingLeveler>();
        return k;
    }
    game::Soldier* soldier(glm::vec3 at = {0, 0, 0}) {
        engine::World::BuildScope build(w->world);
        game::Soldier* s = makeSoldier(w->world, "Soldier", at);
        s->object().addComponent<SoldierLeveler>();
        return s;
    }
    // Makes a tower, or a castle when asked for one, with an archer and the two objects that its
    // leveller moves: mid is the shaft and top sits above it.
    template <class T = game::Tower>
    T* tower(float health, float cooldown) {
        engine::World::BuildScope build(w->world);
        engine::SceneObject* o = w->world.createObject("Tower");
        auto* t = o->addComponent<T>();
        t->maxHealth = t->_health = health;
        t->archer = w->world.createObject("Archer", o)->addComponent<game::Archer>();
        t->archer->cooldownDuration = cooldown;
        auto* l = o->addComponent<TowerLeveler>();
        l->mid = w->world.createObject("Mid", o);
        l->top = w->world.createObject("Top", o);
        return t;
    }
};

} // namespace

// Every stat the level touches, against its value at no leveller at all.
TEST_F(LevelledSide, InPlayFactorsByLevel) {
    // The factors grow evenly with the level L: king speed 1 + L / 80, king health 1 + L / 50,
    // soldier power and health 1 + L / 8, size 1 + L / 800, tower health 1 + L / 6. Agent speed is
    // divided by 1 + L / 100 and the cooldown by 1 + L / 12, and the archer gets level 2 * L. At
    // level 5 a tower of 30 health reaches 30 * 1.8333 = 55.
    const struct {
        int level;
        float kingSpeed, kingHealth;
        float power, size, agentSpeed, soldierHealth;
        float towerHealth, cooldown;
        int archer;
        float range;
    } table[] = {
        {0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 2.0986f},
        {1, 1.0125f, 1.02f, 1.125f, 1.00125f, 1.0f / 1.01f, 1.125f, 1.16667f, 1.0f / 1.08333f, 2, 2.0986f},
        {5, 1.0625f, 1.1f, 1.625f, 1.00625f, 1.0f / 1.05f, 1.625f, 1.83333f, 1.0f / 1.41667f, 10, 3.7081f},
        {20, 1.25f, 1.4f, 3.5f, 1.025f, 1.0f / 1.2f, 3.5f, 4.33333f, 1.0f / 2.66667f, 40, 6.3132f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        levels(blue, row.level);
        // New units for each row, because soldiers and towers multiply their current figures at
        // Setup and would carry one row's factors into the next.
        game::King* k = king(5.0f, 10.0f);
        game::Soldier* s = soldier();
        // Power and size start at 1 so that the results are the factors themselves; they must be
        // set before Setup.
        s->power = 1.0f;
        s->size = 1.0f;
        s->maxHealth = s->_health = 3.0f;
        game::Tower* t = tower(30.0f, 1.2f);
        w->frame();
        k->Setup(blue);
        s->Setup(blue);
        t->Setup(blue);

        EXPECT_NEAR(k->player->maximumSpeed, 5.0f * row.kingSpeed, 1e-4f);
        EXPECT_NEAR(k->maxHealth, 10.0f * row.kingHealth, 1e-4f);
        // Current health has to rise with the maximum, so a unit at full health is still full
        // after its level is applied.
        EXPECT_FLOAT_EQ(k->health(), k->maxHealth);
        EXPECT_NEAR(s->power, row.power, 1e-4f);
        EXPECT_NEAR(s->size, row.size, 1e-5f);
        EXPECT_NEAR(s->agent->speed, 2.0f * row.agentSpeed, 1e-4f);
        EXPECT_NEAR(s->maxHealth, 3.0f * row.soldierHealth, 1e-4f);
        EXPECT_FLOAT_EQ(s->health(), s->maxHealth);
        EXPECT_NEAR(t->maxHealth, 30.0f * row.towerHealth, 1e-3f);
        EXPECT_FLOAT_EQ(t->health(), t->maxHealth);
        EXPECT_NEAR(t->archer->cooldownDuration, 1.2f * row.cooldown, 1e-4f);
        EXPECT_EQ(t->archer->level, row.archer);
        EXPECT_NEAR(t->Range(), row.range, 1e-3f);

        // The king adjusted again (each menu refresh does) stays where its level put it.
        k->GetLeveler()->Adjust();
        k->GetLeveler()->Adjust();
        EXPECT_NEAR(k->player->maximumSpeed, 5.0f * row.kingSpeed, 1e-4f);
        EXPECT_NEAR(k->maxHealth, 10.0f * row.kingHealth, 1e-4f);
        // Removes this row's units, so that none of them is left in the world when the next row
        // starts.
        for (engine::Component* c : {static_cast<engine::Component*>(k), static_cast<engine::Component*>(s),
                                     static_cast<engine::Component*>(t)})
            w->world.destroy(&c->object());
        w->frame();
    }
}

TEST_F(LevelledSide, ATowerWithoutALevellerReachesFourAndAUnitWithoutAStoreStaysAsItIs) {
    engine::World::BuildScope build(w->world);
    auto* bare = w->world.createObject("Bare")->addComponent<game::Tower>();
    EXPECT_FLOAT_EQ(bare->Range(), 4.0f);

    // Only the link is cleared; the store component stays on the kingdom's object. Setup must
    // accept the null and leave the tower's figures alone, even though the tower has a leveller.
    blue->upgrades = nullptr;
    game::Tower* t = tower(30.0f, 1.2f);
    t->Setup(blue);
    EXPECT_FLOAT_EQ(t->maxHealth, 30.0f);
    EXPECT_FLOAT_EQ(t->archer->cooldownDuration, 1.2f);
    EXPECT_EQ(t->archer->level, 0);
}

// Every setup multiplies again: a tower taken twice by sides of tower level 6 doubles twice.
TEST_F(LevelledSide, ATowerCapturedTwiceAtLevelSixGrowsTwice) {
    levels(blue, 6);
    // Both sides need the level, since each capture applies the level of the side that takes the
    // tower.
    levels(red, 6);
    game::Tower* t = tower(30.0f, 1.2f);
    w->frame();
    t->Setup(blue);
    // Copied as plain numbers, because the next two captures change both fields.
    const float health = t->maxHealth, cooldown = t->archer->cooldownDuration;
    EXPECT_FLOAT_EQ(health, 60.0f);
    t->Setup(red);
    t->Setup(blue);
    // At level 6 health is multiplied by 1 + 6 / 6 = 2 and the cooldown divided by 1 + 6 / 12 =
    // 1.5. Two more captures take health from 60 to 120 to 240, and the cooldown from 0.8 to 0.8 /
    // 2.25. The archer's level is set rather than multiplied, so it stays at 2 * 6 = 12.
    EXPECT_NEAR(t->maxHealth, health * 4.0f, 1e-3f);
    EXPECT_NEAR(t->archer->cooldownDuration, cooldown / 2.25f, 1e-5f);
    EXPECT_EQ(t->archer->level, 12);
}

TEST_F(LevelledSide, TheShaftFollowsHealthAndACastleKeepsItsHeight) {
    levels(blue, 4);
    game::Tower* t = tower(30.0f, 1.2f);
    auto* c = tower<game::Castle>(60.0f, 1.2f);
    w->frame();
    t->Setup(blue);
    c->Setup(blue);
    // Heights are read after a full second of frames, so that the shaft has had time to reach its
    // target.
    run(1.0f);
    // The unit hands out its leveller by the base type; the cast is needed to reach the shaft and
    // the top.
    auto* shaft = dynamic_cast<TowerLeveler*>(t->GetLeveler())->mid.get();
    auto* castleShaft = dynamic_cast<TowerLeveler*>(c->GetLeveler())->mid.get();
    auto* crown = dynamic_cast<TowerLeveler*>(t->GetLeveler())->top.get();
    EXPECT_NEAR(shaft->transform().localScale().y, 5.0f, 1e-4f) << "level + 1 at full health";
    EXPECT_NEAR(crown->transform().localPosition().y, 5.0f * 0.21f, 1e-4f);
    EXPECT_FLOAT_EQ(castleShaft->transform().localScale().y, 1.0f);

    w->play();
    // Level 4 raised the tower to 30 * (1 + 4 / 6) = 50, so this leaves 25. The shaft's height is
    // 5 times the share of health left, here 2.5, and the top follows at 0.21 per unit of height,
    // from 1.05 down to 0.525.
    t->health(t->maxHealth * 0.5f);
    c->health(c->maxHealth * 0.5f);
    run(1.0f);
    EXPECT_NEAR(shaft->transform().localScale().y, 2.5f, 1e-4f);
    EXPECT_NEAR(crown->transform().localPosition().y, 2.5f * 0.21f, 1e-4f);
    // The castle also lost half its health, so an unchanged scale of 1 shows that its shaft
    // ignores health as well as level.
    EXPECT_FLOAT_EQ(castleShaft->transform().localScale().y, 1.0f);
}
