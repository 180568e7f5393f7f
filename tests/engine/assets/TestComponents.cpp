/*
 * Describes two components to the engine's registry. Each lambda fills a field table that ties a
 * text name to a member, and calls chained on an entry add its range, its enum names or a required
 * mark.
 */
#include "TestComponents.h"

using assetstest::TestBeacon;
using assetstest::TestWalker;

ENGINE_REGISTER_COMPONENT(TestBeacon, [](engine::FieldTable<TestBeacon>& t) { t.field("power", &TestBeacon::power).range(0, 10).required(); });

ENGINE_REGISTER_COMPONENT(TestWalker, [](engine::FieldTable<TestWalker>& t) {
    t.field("speed", &TestWalker::speed).range(0, 20);
    t.field("count", &TestWalker::count);
    t.field("brave", &TestWalker::brave);
    t.field("label", &TestWalker::label);
    t.field("home", &TestWalker::home);
    t.field("colour", &TestWalker::colour);
    t.field("facing", &TestWalker::facing);
    // The enum is matched through these pairs, so a new Mood value needs its own pair here.
    t.field("mood", &TestWalker::mood).names({{"Calm", TestWalker::Mood::Calm}, {"Angry", TestWalker::Mood::Angry}});
    t.ref("target", &TestWalker::target);
    t.ref("beacon", &TestWalker::beacon);
    t.ref("friends", &TestWalker::friends);
    t.ref("prefab", &TestWalker::prefab);
    t.field("outline", &TestWalker::outline);
    t.hook("onDone", &TestWalker::onDone);
    t.field("weights", &TestWalker::weights).range(0, 1);
    t.action("Reset", &TestWalker::Reset);
});
