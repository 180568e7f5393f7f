/*
 * Checks how a kingdom takes over the units below it and how it gives them up again. Each world is
 * filled by a callback handed to UnitWorld, and results are read once its constructor has
 * returned. The set-up tests read a shared string log and the config's materials; the destroy
 * tests follow units from red's UnitManager into the neutral one, and the last test works on such
 * a list directly. A unit's kingdom pointer, its parent object and its list entries are checked
 * separately, because they can disagree: a unit may belong to blue while red still lists it.
 */
#include <gtest/gtest.h>

#include "game/units/Kingdom.h"
#include "game/units/UnitWorld.h"

using namespace unittest;

namespace {

// A territory that notes its Setup and InitializeArea among the units' Setups.
class ProbeTerritory : public game::Territory {
    ENGINE_COMPONENT(ProbeTerritory)
public:
    std::vector<std::string>* log = nullptr;
    void Setup(game::Kingdom* k) override {
        // The base runs first, so the entry is written only once the real set-up has returned.
        Territory::Setup(k);
        if (log) log->push_back("Setup " + object().name());
    }
    // Noted ahead of the base call, so the entry marks the moment the call arrives.
    void InitializeArea() override {
        if (log) log->push_back("InitializeArea");
        Territory::InitializeArea();
    }
};

// Adds a named unit below the given parent. Log, health and the registers flag are assigned after
// addComponent has returned, so they count only if the unit's Setup comes later, as it does when
// the whole tree is built in the UnitWorld callback. Only _health is set here; maxHealth is left
// as it was.
Probe* probe(engine::World& w, const std::string& name, engine::SceneObject* parent, std::vector<std::string>* log,
             float health = 3.0f, bool registers = false) {
    auto* p = w.createObject(name, parent)->addComponent<Probe>();
    p->log = log;
    p->_health = health;
    p->registers = registers;
    return p;
}

}  // namespace

// The log is declared before the world because the units and the territory keep a pointer to it.
TEST(KingdomSetup, SetsUpActiveUnitsInChildOrderThenInitializesTheArea) {
    std::vector<std::string> log;
    game::Kingdom* red = nullptr;
    ProbeTerritory* land = nullptr;
    UnitWorld w([&](UnitWorld& u) {
        engine::SceneObject* root = u.world.createObject("Red", u.kingdoms);
        red = root->addComponent<game::Kingdom>();
        red->units = u.world.createObject("Red Units", root)->addComponent<game::UnitManager>();
        probe(u.world, "A", root, &log);
        // B carries no unit and leaves no entry, but the search must go through it to reach C
        // before it moves on to Land and E.
        engine::SceneObject* b = u.world.createObject("B", root);
        probe(u.world, "C", b, &log);
        // Switched off while the tree is still being built, so D must be missing from the log.
        probe(u.world, "D", root, &log)->object().setActive(false);
        engine::SceneObject* landObject = u.world.createObject("Land", root);
        landObject->setLayer(game::Unit::kTerritoryLayer);
        auto* holder = landObject->addComponent<engine::MeshHolder>();
        auto* builder = landObject->addComponent<game::MeshBuilder>();
        builder->meshFilter = holder;
        auto mesh = std::make_shared<engine::Mesh>();
        // An outline of 2 by 3 gives the area of 6 checked below; with the object moved to x = 10,
        // its first corner at x = 0 is read as 10.
        mesh->vertices = rect(0, 0, 2, 3);
        holder->setMesh(mesh);
        landObject->transform().setPosition({10, 0, 0});
        land = landObject->addComponent<ProbeTerritory>();
        land->log = &log;
        land->meshBuilder = builder;
        red->territory = land;
        probe(u.world, "E", root, &log);
        red->king = u.world.createObject("King", root)->addComponent<game::King>();
    });

    // Depth first in child order: A, then C below B, D skipped, then Land and E. InitializeArea
    // comes last although Land stands before E, so the area starts only when the later units are
    // set up too.
    EXPECT_EQ(log, (std::vector<std::string>{"Setup A", "Setup C", "Setup Land", "Setup E", "InitializeArea"}));
    EXPECT_EQ(red->kingdom.get(), red);
    EXPECT_EQ(red->units->kingdom.get(), red);
    EXPECT_EQ(red->object().getComponentInChildren<Probe>()->kingdom.get(), red);
    // The outline is read in the world: moved by the territory's position.
    EXPECT_NEAR(land->area(), 6.0f, 1e-4);
    EXPECT_NEAR(land->bounds()->Head().x, 10.0f, 1e-5);
}

TEST(KingdomSetup, NamesAndMaterialsComeFromTheConfigAndAreShared) {
    game::Kingdom* red = nullptr;
    UnitWorld w([&](UnitWorld& u) {
        red = u.addKingdom("Red", true, rect(0, 0, 2, 2));
        red->config->areaTint = {1, 0, 0, 1};
    });
    EXPECT_EQ(red->Name(), "Red Colours");
    ASSERT_TRUE(red->Area());
    // Pointers are compared, not colours: the kingdom has to hand out the config's own material
    // rather than an equal copy, while area and main colour stay two separate materials.
    EXPECT_EQ(red->Area(), red->config->area());
    EXPECT_EQ(red->Area()->color, glm::vec4(1, 0, 0, 1));
    EXPECT_NE(red->Area(), red->Color());
    EXPECT_FALSE(red->isStatic());
}

// Red holds two units with different health, so a transfer that resets or swaps health shows up.
// The world is built in SetUp because its callback fills the members above it.
struct DestroyFixture : ::testing::Test {
    std::vector<std::string> log;
    game::Kingdom* red = nullptr;
    game::Kingdom* blue = nullptr;
    Probe* soldier = nullptr;  // registers itself in Setup
    Probe* tower = nullptr;    // registered by hand
    std::unique_ptr<UnitWorld> w;

    void SetUp() override {
        w = std::make_unique<UnitWorld>([&](UnitWorld& u) {
            red = u.addKingdom("Red", true, rect(0, 0, 4, 4));
            blue = u.addKingdom("Blue", true, rect(10, 0, 14, 4));
            soldier = probe(u.world, "Soldier", &red->object(), nullptr, 1.5f, true);
            tower = probe(u.world, "Tower", &red->object(), nullptr, 2.5f);
        });
        // The soldier is listed already through its own Setup, so red's list now reads soldier,
        // tower. Transfers keep this order.
        red->units->Register(tower);
        w->events.clear();
    }
};

TEST_F(DestroyFixture, HandsUnitsToNeutralKeepingHealthThenAnnouncesAndHides) {
    // Taken before Destroy, so that the listener can ask this very king for its state.
    game::King* king = red->king.get();
    std::vector<std::string> seen;  // the state "Kingdom.Destroy" listeners find
    w->events.clear();
    game::Channel::SetObserver([&](const std::string& key, engine::Component* source) {
        w->events.push_back("broadcast " + key + " " + (source ? source->object().name() : "-"));
        if (key != "Kingdom.Destroy") return;
        seen.push_back(soldier->kingdom.get() == w->neutral ? "soldier neutral" : "soldier red");
        seen.push_back(game::Kingdoms::All()[0] ? "slot kept" : "slot empty");
        seen.push_back(king->destroyed() ? "king destroyed" : "king alive");
        seen.push_back(red->object().activeSelf() ? "shown" : "hidden");
    });

    red->Destroy();
    // The second call must change nothing: one log line and one broadcast are expected for the two
    // calls together.
    red->Destroy();

    EXPECT_EQ(w->with("broadcast Kingdom.Destroy"), (std::vector<std::string>{"broadcast Kingdom.Destroy Red"}));
    EXPECT_EQ(w->with("log Kingdom destroyed"), (std::vector<std::string>{"log Kingdom destroyed: Red"}));
    EXPECT_LT(w->indexOf("log Kingdom destroyed: Red"), w->indexOf("broadcast Kingdom.Destroy Red"));
    // By the time listeners hear of it, the units have moved, the registry slot is empty and the
    // king is destroyed, but the kingdom object is still active. It is hidden only after the
    // broadcast.
    EXPECT_EQ(seen, (std::vector<std::string>{"soldier neutral", "slot empty", "king destroyed", "shown"}));
    EXPECT_FALSE(red->object().activeSelf());
    EXPECT_FALSE(red->enabled());

    // The soldier registered itself in Setup and was registered again by the transfer.
    const auto& listed = w->neutral->units->units;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].get(), soldier);
    EXPECT_EQ(listed[1].get(), soldier);
    EXPECT_EQ(listed[2].get(), tower);
    EXPECT_EQ(red->units->count(), 0);
    for (Probe* p : {soldier, tower}) {
        EXPECT_EQ(p->kingdom.get(), w->neutral);
        EXPECT_EQ(p->object().parent(), &w->neutral->units->object());
        // Red is inactive by now, so the units stay active only because they were moved under the
        // neutral side's object.
        EXPECT_TRUE(p->object().activeInHierarchy());
    }
    EXPECT_FLOAT_EQ(soldier->health(), 1.5f);
    EXPECT_FLOAT_EQ(tower->health(), 2.5f);

    w->frame();
    EXPECT_TRUE(red->isStatic());  // its king object is gone
}

TEST_F(DestroyFixture, TransferSkipsUnitsThatAlreadyChangedSidesOrAreGone) {
    game::UnitManager* list = red->units.get();
    list->units.emplace_back(soldier);  // listed twice already
    // Setup changes the owner but leaves red's list alone, which now reads soldier, tower, soldier
    // with the tower already blue.
    tower->Setup(blue);                 // changed sides meanwhile, still listed here
    list->TransferTo(w->neutral->units.get());

    // The soldier is taken on its first entry; its second entry finds it neutral already.
    const auto& listed = w->neutral->units->units;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].get(), soldier);
    EXPECT_EQ(listed[1].get(), soldier);
    EXPECT_EQ(tower->kingdom.get(), blue);
    // Skipped entries are dropped as well: the list ends empty, not with the blue tower left in
    // it.
    EXPECT_EQ(list->count(), 0);
}

TEST(UnitManagerList, RegisterAndReleaseMoveTheObjectAndKeepOrder) {
    game::Kingdom* red = nullptr;
    UnitWorld w([&](UnitWorld& u) { red = u.addKingdom("Red", true, rect(0, 0, 2, 2)); });
    game::UnitManager* list = red->units.get();
    auto* a = w.world.createObject("a")->addComponent<Probe>();
    auto* b = w.world.createObject("b")->addComponent<Probe>();
    a->transform().setPosition({3, 0, 4});
    list->Register(a);
    list->Register(b);
    // A repeated registration adds another entry, so the list reads a, b, a.
    list->Register(a);
    EXPECT_EQ(a->object().parent(), &list->object());
    EXPECT_EQ(a->position(), glm::vec3(3, 0, 4));  // moved in the tree, not in the world

    list->Release(a);
    EXPECT_EQ(a->object().parent(), nullptr);
    std::vector<game::Unit*> order;
    for (const auto& u : *list) order.push_back(u.get());
    // Release removes the first entry of a and keeps the second, which leaves b, a. The object has
    // no parent by then although it is still listed once.
    EXPECT_EQ(order, (std::vector<game::Unit*>{b, a}));
}
