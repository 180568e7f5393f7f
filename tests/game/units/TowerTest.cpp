// Towers and castles: the status table, capture by land, capitals, smoke, the archer's first
// shot and the arrow's damage.
#include <gtest/gtest.h>

#include <memory>

#include "ArmyWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Random.h"
#include "game/units/Archer.h"
#include "game/units/AutoSpawn.h"
#include "game/units/Castle.h"
#include "game/units/Projectile.h"
#include "game/units/Spawner.h"
#include "game/units/Tower.h"

using namespace unittest;
using game::Castle;
using game::Tower;
using Status = game::Tower::Status;

namespace {

// A building as its template makes it: kinematic body and box on the unit layer, a capture
// volume on the default layer, models, smoke, spawner, steady spawner and archer.
template <class T = Tower>
T* makeBuilding(engine::World& world, const std::string& name, glm::vec3 at, engine::SceneObject* parent = nullptr) {
    engine::World::BuildScope build(world);
    engine::SceneObject* o = world.createObject(name, parent);
    o->setLayer(kUnitLayer);
    o->transform().setPosition(at);
    o->addComponent<engine::RigidBody>()->isKinematic = true;
    auto* box = o->addComponent<engine::BoxCollider>();
    box->size = {1, 2, 1};
    box->center = {0, 1, 0};
    auto* t = o->addComponent<T>();
    t->maxHealth = t->_health = 30;
    t->active = world.createObject("Active", o);
    t->ruins = world.createObject("Ruins", o);
    t->ruins->setActive(false);
    engine::SceneObject* volume = world.createObject("Volume", o);
    auto* v = volume->addComponent<engine::BoxCollider>();
    v->isTrigger = true;
    v->size = {1.2f, 1, 1.2f};
    v->center = {0, 0.5f, 0};
    t->smoke = world.createObject("Smoke", o)->addComponent<engine::ParticleSystem>();
    t->spawner = world.createObject("Spawner", o)->addComponent<game::Spawner>();
    engine::SceneObject* area = world.createObject("Area", o);
    auto* holder = area->addComponent<engine::MeshHolder>();
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = rect(-1, -1, 1, 1);
    holder->setMesh(mesh);
    t->autoSpawn = area->addComponent<game::AutoSpawn>();
    t->autoSpawn->meshFilter = holder;
    t->autoSpawn->spawner = t->spawner;
    t->archer = world.createObject("Archer", o)->addComponent<game::Archer>();
    return t;
}

struct Smoke {
    float min, max;
    int bursts;
};
Smoke smokeOf(const Tower& t) {
    const auto& b = t.smoke->bursts.front();
    return {b.minCount, b.maxCount, b.cycleCount};
}

} // namespace

struct Buildings : ::testing::Test {
    std::unique_ptr<UnitWorld> w;
    game::Kingdom* red = nullptr;
    game::Kingdom* blue = nullptr;

    void SetUp() override {
        engine::Random::global().setSeed(11);
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            armyLayers(u.world);
            red = u.addKingdom("Red", true, rect(-10, -10, -6, -6));
            blue = u.addKingdom("Blue", true, rect(6, 6, 10, 10));
        });
        w->neutral->territory->UpdateBounds(rect(-30, -30, 30, 30));
        w->frame();
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) w->frame();
    }
    template <class T = Tower>
    T* building(game::Kingdom* owner, glm::vec3 at) {
        T* t = makeBuilding<T>(w->world, "Building", at);
        t->Setup(owner);
        w->frame();
        return t;
    }
    // The kingdom's land moves over `at`.
    void reach(game::Kingdom* k, glm::vec3 at) {
        k->territory->UpdateBounds(rect(at.x - 1.5f, at.z - 1.5f, at.x + 1.5f, at.z + 1.5f));
        run(0.1f);
    }
};

TEST_F(Buildings, SmokeBurstsFollowTheRate) {
    Tower* t = building(red, {0, 0, 0});
    const struct {
        float rate;
        Smoke smoke;
    } cases[] = {{1, {30, 50, 3}}, {0.5f, {15, 25, 2}}, {0.2f, {6, 10, 1}}, {0.02f, {0.6f, 1, 1}}};
    for (const auto& c : cases) {
        const int plays = t->smoke->playCount();
        t->health(c.rate == 1 ? 0.0f : t->health());  // destroyed: rate 1
        if (c.rate == 0.5f) t->Repair(300.0f);        // rebuilt from ruins
        if (c.rate == 0.2f) t->Setup(red);            // activated while active
        if (c.rate == 0.02f) t->health(t->maxHealth - 1);  // damaged below full
        const Smoke s = smokeOf(*t);
        EXPECT_FLOAT_EQ(s.min, c.smoke.min) << c.rate;
        EXPECT_FLOAT_EQ(s.max, c.smoke.max) << c.rate;
        EXPECT_EQ(s.bursts, c.smoke.bursts) << c.rate;
        EXPECT_FLOAT_EQ(t->smoke->bursts.front().interval, 0.15f);
        EXPECT_GT(t->smoke->playCount(), plays);
    }
}

TEST_F(Buildings, StatusTableOfATower) {
    Tower* t = building(w->neutral, {0, 0, 0});
    // First setup: active, full, spawning.
    EXPECT_EQ(t->status, Status::Active);
    EXPECT_EQ(t->health(), 30.0f);
    EXPECT_TRUE(t->autoSpawn->enabled());
    EXPECT_EQ(t->object().parent(), &w->neutral->units->object());

    // Destroyed at zero: ruins, no spawning; further damage does not destroy again.
    t->health(0.0f);
    EXPECT_EQ(t->status, Status::Destroyed);
    EXPECT_FALSE(t->autoSpawn->enabled());
    EXPECT_FALSE(static_cast<bool>(*t));
    const int plays = t->smoke->playCount();
    t->health(-5.0f);
    EXPECT_EQ(t->smoke->playCount(), plays);
    run(0.6f);
    EXPECT_FALSE(t->active->activeSelf());
    EXPECT_TRUE(t->ruins->activeSelf());

    // Handed to the neutral side again: unchanged.
    t->Setup(w->neutral);
    EXPECT_EQ(t->status, Status::Destroyed);

    // Captured by a playing kingdom: rebuilt with at least half its health, new owner.
    reach(red, {0, 0, 0});
    EXPECT_EQ(t->kingdom.get(), red);
    EXPECT_EQ(t->status, Status::Active);
    EXPECT_EQ(t->health(), 15.0f);
    EXPECT_TRUE(t->autoSpawn->enabled());
    EXPECT_EQ(t->object().parent(), &red->units->object());
    run(0.6f);
    EXPECT_TRUE(t->active->activeSelf());
    EXPECT_FALSE(t->ruins->activeSelf());

    // Captured while active and damaged: raised to half; while healthier: kept.
    t->health(27.0f);
    reach(blue, {0, 0, 0});
    EXPECT_EQ(t->kingdom.get(), blue);
    EXPECT_EQ(t->health(), 27.0f);
}

TEST_F(Buildings, ARuinRepairedToFullIsRebuilt) {
    Tower* t = building(red, {0, 0, 0});
    t->health(0.0f);
    t->Repair(1.0f / 3.0f);  // d = 0: a ninth-hundredth of the maximum per ray and frame
    EXPECT_NEAR(t->health(), 30.0f / 900.0f, 1e-6f);
    EXPECT_EQ(t->status, Status::Destroyed);
    t->Repair(300.0f);
    EXPECT_EQ(t->health(), 30.0f);
    EXPECT_EQ(t->status, Status::Active);
}

TEST_F(Buildings, CapitalCastles) {
    Castle* capital = building<Castle>(red, {0, 0, 0});
    red->capital = capital;
    EXPECT_TRUE(capital->isCapital());
    // The neutral land never takes a castle.
    reach(w->neutral, {0, 0, 0});
    EXPECT_EQ(capital->kingdom.get(), red);
    // A rival's land ends the kingdom first, then the castle joins the rival.
    w->events.clear();
    reach(blue, {0, 0, 0});
    EXPECT_FALSE(red->enabled());
    EXPECT_EQ(w->with("broadcast Kingdom.Destroy").size(), 1u);
    EXPECT_EQ(capital->kingdom.get(), blue);
    EXPECT_EQ(capital->status, Status::Active);
    EXPECT_EQ(capital->object().parent(), &blue->units->object());
}

TEST_F(Buildings, ARuinedCapitalEndsItsKingdomAndIsNeverRebuilt) {
    Castle* capital = building<Castle>(red, {0, 0, 0});
    red->capital = capital;
    Castle* other = building<Castle>(red, {3, 0, 3});
    other->health(0.0f);  // not the capital: only ruins
    EXPECT_TRUE(red->enabled());
    capital->health(0.0f);
    EXPECT_FALSE(red->enabled());
    EXPECT_EQ(capital->kingdom.get(), w->neutral);  // handed over with the kingdom's units
    capital->Repair(300.0f);
    EXPECT_EQ(capital->status, Status::Destroyed);
    reach(blue, {0, 0, 0});
    EXPECT_EQ(capital->kingdom.get(), blue);
    EXPECT_EQ(capital->status, Status::Destroyed);
}

TEST_F(Buildings, TheArcherShootsOneCooldownAfterPlayStartsAndArrowsHurtByKind) {
    Tower* t = building(red, {0, 0, 0});
    t->archer->cooldownDuration = 1.0f;
    t->archer->level = 3;
    engine::SceneObject* arrowTemplate = w->world.createTemplate("Arrow");
    arrowTemplate->addComponent<game::Projectile>();
    t->archer->projectile = arrowTemplate;
    // A blue dummy in range keeps the tower's list full.
    Probe* enemy = makeDummy(w->world, "Enemy", {2, 0, 0}, blue, 100.0f);
    run(2.0f);
    EXPECT_FALSE(t->archer->targets.empty());
    EXPECT_EQ(w->world.findComponents<game::Projectile>().size(), 0u) << "not before play";
    w->play();
    run(0.95f);
    EXPECT_EQ(w->world.findComponents<game::Projectile>().size(), 0u);
    run(0.1f);
    auto arrows = w->world.findComponents<game::Projectile>();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_FLOAT_EQ(arrows[0]->power, 3.0f / 5.0f + 1.0f);
    EXPECT_EQ(arrows[0]->target.get(), enemy);
    // The flight lasts 1 / template power; the arrow lands 4 x 1.6 = 6.4 damage on a soldier-like unit.
    run(0.7f);
    EXPECT_EQ(enemy->health(), 100.0f) << "still in flight";
    run(0.35f);
    EXPECT_NEAR(enemy->health(), 100.0f - 6.4f, 1e-3f);
    EXPECT_EQ(enemy->target.get(), nullptr) << "arrows do not make themselves the target";
}

TEST(ArrowDamage, FactorByKindOfTarget) {
    UnitWorld w;
    Probe& u = *w.world.createObject("Target")->addComponent<Probe>();
    const struct {
        game::Unit::Type type;
        float factor;
    } cases[] = {{game::Unit::Type::King, 2}, {game::Unit::Type::Tower, 1}, {game::Unit::Type::Castle, 1},
                 {game::Unit::Type::Soldier, 4}, {game::Unit::Type::Other, 4}};
    for (const auto& c : cases) {
        u.type = c.type;
        EXPECT_EQ(game::Projectile::DamageFactor(u), c.factor);
    }
}
