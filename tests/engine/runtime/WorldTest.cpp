/*
 * Drives the world frame by frame and checks lifecycle order, references, delayed actions,
 * cloning, searches and transforms. A recording component writes each of its lifecycle calls to
 * one journal shared by the tests, which compare it with the expected list and clear it between
 * steps. Time moves only through tick, so each delay and fixed step can be counted in frames of
 * 1/60 s. The transform tests compare kept world poses with ones worked out by hand or afresh from
 * the local poses.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/World.h"

using namespace engine;

namespace {

// Shared by all recorders, so it shows the order between components as well as within one. The
// fixture empties it before each test.
std::vector<std::string> journal;

// Writes label and call name to the journal, as in "r.start". The label is read at the moment of
// the call, so a test that tells recorders apart must set it before the calls it wants to see. The
// counters serve tests that need only how often, and the two references let the cloning test see
// where a copy points.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::string label = "r";
    int updates = 0;
    int fixedUpdates = 0;
    Ref<Recorder> partner;
    Ref<SceneObject> target;

protected:
    void onCreate() override { journal.push_back(label + ".create"); }
    void onEnable() override { journal.push_back(label + ".enable"); }
    void onDisable() override { journal.push_back(label + ".disable"); }
    void onStart() override { journal.push_back(label + ".start"); }
    void onUpdate() override {
        ++updates;
        journal.push_back(label + ".update");
    }
    void onLateUpdate() override { journal.push_back(label + ".late"); }
    void onFixedUpdate() override {
        ++fixedUpdates;
        journal.push_back(label + ".fixed");
    }
    void onDestroy() override { journal.push_back(label + ".destroy"); }
};

class Idle : public Component {
    ENGINE_COMPONENT(Idle)
};

// Gives each test a world of its own and an empty journal; without the clearing, entries of the
// test before would show up in the first comparison.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    World world;
    static constexpr float kFrame = 1.0f / 60.0f;
};

// Compares each axis by itself; poses that went through rotations are rarely exact.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

} // namespace

TEST_F(RuntimeTest, LifecycleRunsInOrderWithinFrames) {
    SceneObject* o = world.createObject("A");
    o->addComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
    journal.clear();

    // 0.02 s fixed steps against 1/60 s frames: none in the first frame, one in the second.
    world.tick(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.start", "r.update", "r.late"}));
    journal.clear();
    world.tick(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.fixed", "r.update", "r.late"}));

    journal.clear();
    world.destroy(o);
    EXPECT_TRUE(journal.empty());  // takes effect at the end of the frame
    // Third frame: the clock reaches 0.05 s and passes the step due at 0.04 s, so a fixed step
    // comes first here too.
    world.tick(kFrame);
    // Still updated in the frame it was destroyed in, then disabled and destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.fixed", "r.update", "r.late", "r.disable", "r.destroy"}));
    EXPECT_FALSE(Ref<Recorder>(nullptr));
}

TEST_F(RuntimeTest, FixedStepsFollowTheGameClock) {
    auto* r = world.createObject("A")->addComponent<Recorder>();
    for (int i = 0; i < 60; ++i) world.tick(kFrame);
    // The 50th step is due at 1.0 s, which only the last of the 60 frames reaches.
    EXPECT_EQ(r->fixedUpdates, 50);  // one second of 0.02 s steps
    EXPECT_NEAR(world.time().time, 1.0, 1e-6);
    EXPECT_EQ(world.time().frameCount, 60u);
    EXPECT_NEAR(world.time().smoothDeltaTime, kFrame, 1e-6);
}

TEST_F(RuntimeTest, DestroyedThingsReadAsAbsentAfterTheFrame) {
    SceneObject* parent = world.createObject("P");
    SceneObject* child = world.createObject("C", parent);
    Ref<SceneObject> parentRef(parent), childRef(child);
    Ref<Recorder> compRef(child->addComponent<Recorder>());
    Ref<Idle> idleRef(parent->addComponent<Idle>());

    // Two ways to go: the Idle alone, and the parent with all below it. The child and its Recorder
    // are never destroyed by name, yet their references must empty too.
    world.destroy(idleRef.get());
    world.destroy(parent);
    // Destruction waits for the end of the frame, so until the tick all four can still be used.
    EXPECT_TRUE(parentRef && childRef && compRef && idleRef);
    world.tick(kFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(idleRef);
    EXPECT_EQ(world.objectCount(), 0u);

    // A slot reused by a new object does not revive old references.
    SceneObject* again = world.createObject("again");
    EXPECT_FALSE(parentRef);
    EXPECT_EQ(Ref<SceneObject>(again).get(), again);
}

TEST_F(RuntimeTest, DeactivationDisablesSubtreeAndLateActivationCreates) {
    SceneObject* root = world.createObject("root");
    SceneObject* child = world.createObject("child", root);
    child->setActive(false);
    // Added below an inactive object, the component gets its create only when that object first
    // becomes active.
    auto* r = child->addComponent<Recorder>();
    EXPECT_TRUE(journal.empty());  // not live yet: no create
    child->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
    journal.clear();
    // Switching the root off disables the child's component but leaves the child's own flag on,
    // which is why it comes back with the root below.
    root->setActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    world.tick(kFrame);
    EXPECT_EQ(r->updates, 0);
    journal.clear();
    // Create runs once in a component's life: coming back gives only an enable. The other two
    // entries are from switching the component itself off and on.
    root->setActive(true);
    r->setEnabled(false);
    r->setEnabled(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.enable", "r.disable", "r.enable"}));
}

TEST_F(RuntimeTest, DelayedActionsRunOnTimeAndAreDroppedWithTheirOwner) {
    SceneObject* o = world.createObject("A");
    auto* r = o->addComponent<Recorder>();
    int ran = 0, dropped = 0, now = 0;
    r->after(0.1f, [&] { ++ran; });
    r->after(0.0f, [&] { ++now; });
    EXPECT_EQ(now, 0);  // never within the call
    world.tick(kFrame);
    EXPECT_EQ(now, 1);
    for (int i = 0; i < 4; ++i) world.tick(kFrame);  // 5/60 s < 0.1 s
    EXPECT_EQ(ran, 0);
    // Sixth frame since the call: 6/60 s = 0.1 s, so the delay is over.
    world.tick(kFrame);
    EXPECT_EQ(ran, 1);

    r->after(0.05f, [&] { ++dropped; });
    o->setActive(false);
    o->setActive(true);  // back before the delay: still dropped
    // Ten frames are about 0.17 s, well past the 0.05 s delay, so an action still waiting would
    // have run.
    for (int i = 0; i < 10; ++i) world.tick(kFrame);
    EXPECT_EQ(dropped, 0);

    r->after(0.05f, [&] { ++dropped; });
    // The owner goes at the end of the next frame, after 1/60 s and so before the action is due at
    // 0.05 s.
    world.destroy(o);
    for (int i = 0; i < 10; ++i) world.tick(kFrame);
    EXPECT_EQ(dropped, 0);

    // An inactive or disabled runner never schedules.
    auto* other = world.createObject("B")->addComponent<Recorder>();
    other->setEnabled(false);
    other->after(0.0f, [&] { ++dropped; });
    world.tick(kFrame);
    world.tick(kFrame);
    EXPECT_EQ(dropped, 0);
}

TEST_F(RuntimeTest, InstantiateClonesTreePointsInnerReferencesAtClonesAndRunsLifecycleAfter) {
    SceneObject* tmpl = world.createTemplate("Soldier");
    SceneObject* body = world.createObject("Body", tmpl);
    body->setLayer(9);
    body->setTag("Unit");
    auto* a = tmpl->addComponent<Recorder>();
    auto* b = body->addComponent<Recorder>();
    SceneObject* outside = world.createObject("Outside");
    // Set before cloning, so that the clones carry the labels and the journal tells the two apart.
    a->label = "a";
    b->label = "b";
    // Three kinds of reference to follow: to a component in the same tree, to an object outside
    // it, and from an object to itself.
    a->partner = b;
    a->target = outside;
    b->target = body;
    EXPECT_TRUE(journal.empty());  // templates are never live
    EXPECT_EQ(world.findComponent<Recorder>(), nullptr);

    SceneObject* parent = world.createObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    // Position and rotation are given in world space even with a parent: under a parent at x = 10,
    // world x = 1 becomes local x = 1 - 10 = -9.
    SceneObject* clone = world.instantiate(*tmpl, {1, 2, 3}, eulerToQuat({0, 90, 0}), parent);
    // The parent's component is created and enabled before the child's gets its create. The
    // template itself adds nothing to the journal.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    auto* ca = clone->getComponent<Recorder>();
    SceneObject* cbody = &clone->transform().child(0)->object();
    auto* cb = cbody->getComponent<Recorder>();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->partner.get(), cb);
    EXPECT_EQ(cb->target.get(), cbody);
    EXPECT_EQ(ca->target.get(), outside);  // outside the template: kept
    EXPECT_EQ(a->partner.get(), b);        // the original is untouched
    EXPECT_EQ(cbody->layer(), 9);
    EXPECT_EQ(cbody->tag(), "Unit");
    EXPECT_EQ(clone->parent(), parent);
    EXPECT_TRUE(near(clone->transform().position(), {1, 2, 3}));
    EXPECT_TRUE(near(clone->transform().localPosition(), {-9, 2, 3}));
    EXPECT_TRUE(near(clone->transform().forward(), {1, 0, 0}));
    // The template's body has the same tag, but a search of the world does not return it.
    EXPECT_EQ(world.findObjectsWithTag("Unit"), std::vector<SceneObject*>{cbody});
}

TEST_F(RuntimeTest, FindingComponentsInParentsAndActiveChildrenInChildOrder) {
    SceneObject* root = world.createObject("root");
    SceneObject* c1 = world.createObject("c1", root);
    SceneObject* c2 = world.createObject("c2", root);
    SceneObject* c11 = world.createObject("c11", c1);
    auto* r0 = root->addComponent<Recorder>();
    auto* r2 = c2->addComponent<Recorder>();
    auto* r11 = c11->addComponent<Recorder>();
    // Moves c2 ahead of c1. The search goes down each branch in sibling order, so r2 now comes
    // before r11, though c2 was made after c1.
    c2->transform().setSiblingIndex(0);
    EXPECT_EQ(root->getComponentsInChildren<Recorder>(), (std::vector<Recorder*>{r0, r2, r11}));
    EXPECT_EQ(c11->getComponentInParent<Idle>(), nullptr);
    // The search upwards starts at the object itself; c1 below has no Recorder of its own and so
    // gets the root's.
    EXPECT_EQ(c11->getComponentInParent<Recorder>(), r11);
    EXPECT_EQ(c1->getComponentInParent<Recorder>(), r0);
    // Hides c11 as well, although its own flag is still on.
    c1->setActive(false);
    EXPECT_EQ(root->getComponentsInChildren<Recorder>(), (std::vector<Recorder*>{r0, r2}));
    EXPECT_EQ(root->getComponentsInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(world.findComponents<Recorder>().size(), 2u);
    // The search by path still finds c11 under the inactive c1, unlike the component searches
    // above.
    EXPECT_EQ(world.find("root/c1/c11"), c11);
    EXPECT_EQ(world.find("root/nope"), nullptr);
}

TEST_F(RuntimeTest, ParentingKeepsOrReplacesTheWorldPose) {
    SceneObject* p = world.createObject("p");
    p->transform().setPosition({5, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    p->transform().setLocalScale({2, 2, 2});
    SceneObject* c = world.createObject("c");
    c->transform().setPosition({5, 0, 2});

    // With true the world pose stays and the local one is worked out: the offset (0, 0, 2) turned
    // back by 90 degrees is (-2, 0, 0), and halved by the parent's scale (-1, 0, 0).
    c->transform().setParent(&p->transform(), true);
    EXPECT_TRUE(near(c->transform().position(), {5, 0, 2}));
    EXPECT_TRUE(near(c->transform().lossyScale(), {1, 1, 1}));
    EXPECT_TRUE(near(c->transform().localPosition(), {-1, 0, 0}));  // +Z of the world is -X of p

    // With false the local pose stays, so without a parent the local (-1, 0, 0) becomes the world
    // position. The object joins the roots behind p, at index 1.
    c->transform().setParent(nullptr, false);
    EXPECT_TRUE(near(c->transform().position(), {-1, 0, 0}));
    EXPECT_EQ(c->rootIndex(), 1);
    c->transform().setParent(&p->transform(), false);
    EXPECT_TRUE(near(c->transform().position(), {5, 0, 2}));
    EXPECT_TRUE(near(p->transform().inverseTransformPoint(p->transform().transformPoint({1, 2, 3})), {1, 2, 3}));
}

// World poses are kept between reads: each kind of change, anywhere up the chain, must show in
// every object below, whichever of them is read first.
TEST_F(RuntimeTest, WorldPosesFollowEveryChangeUpTheChain) {
    SceneObject* g = world.createObject("g");
    SceneObject* p = world.createObject("p", g);
    SceneObject* c = world.createObject("c", p);
    SceneObject* other = world.createObject("other");
    other->transform().setPosition({0, 0, -4});
    other->transform().setEulerAngles({0, 45, 0});
    g->transform().setPosition({1, 0, 0});
    p->transform().setLocalPosition({0, 2, 0});
    c->transform().setLocalPosition({0, 0, 3});
    c->transform().setLocalScale({1, 2, 1});
    // Worked out afresh from the local poses, root first.
    auto chain = [](const Transform& t) {
        std::vector<const Transform*> up;
        for (const Transform* a = &t; a; a = a->parent()) up.push_back(a);
        glm::mat4 m(1.0f);
        // Begins with the root's own matrix and multiplies downwards, parent on the left. The
        // checks below compare exactly, and rounding depends on the order of the products, so keep
        // this grouping.
        for (auto a = up.rbegin(); a != up.rend(); ++a) m = a == up.rbegin() ? (*a)->localMatrix() : m * (*a)->localMatrix();
        return m;
    };
    // One way to move something above c; the text names it when a check fails.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Bound to g and p themselves, so they stay right while the changes hang p elsewhere. The
    // list's order matters: its last entry puts p back under g, where the second pass needs it.
    Transform& gt = g->transform();
    Transform& pt = p->transform();
    const std::vector<Change> changes = {
        {"local position", [&] { gt.setLocalPosition({2, 1, 0}); }},
        {"local rotation", [&] { gt.setLocalRotation(eulerToQuat({0, 30, 0})); }},
        {"local scale", [&] { gt.setLocalScale({2, 2, 2}); }},
        {"local euler angles", [&] { pt.setLocalEulerAngles({10, 0, 20}); }},
        {"world position", [&] { pt.setPosition({-3, 0, 1}); }},
        {"world rotation", [&] { pt.setRotation(eulerToQuat({0, 0, 90})); }},
        {"translate", [&] { gt.translate({0, 0, 5}); }},
        {"rotate", [&] { gt.rotate({0, 15, 0}); }},
        {"look at", [&] { pt.lookAt({4, 4, 4}); }},
        {"new parent keeping the pose", [&] { pt.setParent(&other->transform(), true); }},
        {"new parent, local pose kept", [&] { pt.setParent(&gt, false); }},
        {"no parent", [&] { pt.setParent(nullptr, false); }},
        {"back under g", [&] { pt.setParent(&gt, false); }},
    };
    // In the first pass c is read while p is still out of date; in the second p has been refreshed
    // already, and c must still notice that its own kept matrix is old.
    for (bool childFirst : {true, false})
        for (const Change& change : changes) {
            (void)c->transform().localToWorldMatrix();  // both kept
            // From here until the next read, the matrices kept for p and c are out of date.
            change.apply();
            if (!childFirst) EXPECT_EQ(pt.localToWorldMatrix(), chain(pt)) << change.what;
            EXPECT_EQ(c->transform().localToWorldMatrix(), chain(c->transform())) << change.what;
            EXPECT_EQ(c->transform().position(), glm::vec3(chain(c->transform())[3])) << change.what;
            EXPECT_EQ(pt.localToWorldMatrix(), chain(pt)) << change.what;
        }
}

// Headless nobody reads a root's matrix, so the kept rotations below it must not rely on that.
TEST_F(RuntimeTest, AChildsRotationFollowsARootWhoseMatrixWasNeverRead) {
    SceneObject* root = world.createObject("root");
    SceneObject* child = world.createObject("child", root);
    SceneObject* grandchild = world.createObject("grandchild", child);
    child->transform().setLocalPosition({0, 0, 1});
    EXPECT_TRUE(near(grandchild->transform().forward(), {0, 0, 1}));  // kept from here on
    root->transform().setRotation(lookRotation({1, 0, 0}));
    EXPECT_TRUE(near(child->transform().forward(), {1, 0, 0}));
    EXPECT_TRUE(near(grandchild->transform().forward(), {1, 0, 0}));
    // A second turn, this time with the grandchild read first, so the child has not been refreshed
    // on its behalf.
    root->transform().setRotation(lookRotation({-1, 0, 0}));
    EXPECT_TRUE(near(grandchild->transform().forward(), {-1, 0, 0}));
}

TEST(Rotations, EulerDegreesRoundTripAndLookRotationFacesTarget) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 0}, {0, 270, 0}, {80, 200, 300}};
    for (const auto& e : cases) {
        const glm::quat q = eulerToQuat(e);
        // Compares rotations and not angles, since different angles can mean the same turn, such
        // as 350 and -10 degrees.
        const glm::quat back = eulerToQuat(quatToEuler(q));
        // A quaternion and its negative are the same rotation, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Yaw turns +Z towards +X; pitch turns it down towards -Y.
    EXPECT_TRUE(near(eulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}));
    EXPECT_TRUE(near(eulerToQuat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0}));
    const glm::vec3 dir = glm::normalize(glm::vec3(-3, 1, 2));
    EXPECT_TRUE(near(lookRotation(dir) * glm::vec3(0, 0, 1), dir));
    // Facing the target leaves the roll open; the up axis must still point upwards.
    EXPECT_GT((lookRotation(dir) * glm::vec3(0, 1, 0)).y, 0.0f);
}
