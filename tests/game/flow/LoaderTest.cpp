// The loader: which scene a level opens, the seed it builds with, and boot.
#include <gtest/gtest.h>

#include <climits>

#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/FlowWorld.h"

namespace {

using game::Loader;

// One row of the scene table: a list of count scenes that loops back to loopStart, the level asked
// for, and the scene expected. A scene of -1 means there is nothing to open.
struct IndexCase {
    int count, loopStart, level, scene;
};

// Past the last scene the expected values follow loopStart + (level - loopStart + 1) % (count -
// loopStart). With 10 scenes from 4, level 10 gives 4 + 7 % 6 = 5 and level 15 gives 4 + 12 % 6 =
// 4. A count equal to loopStart would make the divisor zero, so {4, 4, 4} has to give -1.
TEST(LoaderSceneIndex, LoopsOverTheLaterScenes) {
    const IndexCase cases[] = {
        // 10 scenes from 4: straight up to 9, then a cycle of 6 that starts at scene 5.
        {10, 4, 1, 1}, {10, 4, 9, 9}, {10, 4, 10, 5}, {10, 4, 11, 6}, {10, 4, 14, 9},
        {10, 4, 15, 4}, {10, 4, 16, 5}, {10, 4, 21, 4},
        // 6 scenes from 4: 5 and 6 both open scene 5, then 4, 5, 4, 5.
        {6, 4, 5, 5}, {6, 4, 6, 5}, {6, 4, 7, 4}, {6, 4, 8, 5}, {6, 4, 9, 4}, {6, 4, 10, 5},
        // The largest saved number still lands in the loop.
        {10, 4, INT_MAX, 4 + int((int64_t(INT_MAX) - 4 + 1) % 6)},
        // No scene: not a level, or past a list too short to loop over.
        {10, 4, 0, -1}, {10, 4, -3, -1}, {4, 4, 4, -1}, {3, 4, 7, -1},
        // A short list still opens the levels it has.
        {3, 4, 2, 2},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(Loader::SceneIndex(c.level, c.count, c.loopStart), c.scene)
            << "level " << c.level << " of " << c.count << " scenes from " << c.loopStart;
}

// Level 3 gives 3 * 47389 + 877 = 143044, the number the stored-level boot test below seeds its
// own generator with.
TEST(LoaderSeed, IsLevelTimes47389Plus877) {
    EXPECT_EQ(Loader::Seed(3), 143044);
    EXPECT_EQ(Loader::Seed(10), 474767);
    EXPECT_EQ(Loader::Seed(1), 48266);
    // Wraps as 32-bit arithmetic does instead of overflowing.
    EXPECT_EQ(Loader::Seed(INT_MAX), int32_t(uint32_t(int64_t(INT_MAX) * 47389 + 877)));
}

class LoaderBoot : public ::testing::Test {
protected:
    // The loader reads the stored level while booting, so each test gets a fresh in-memory store
    // before it builds a world. A number left by an earlier test would change which scene opens.
    void SetUp() override { engine::KeyValueStore::openGlobalInMemory(); }
    engine::KeyValueStore& store() { return engine::KeyValueStore::global(); }
};

// With nothing stored the level is 1. The scene count and frame rate are already set when boot()
// returns, while the scene itself is there only after the first frame.
TEST_F(LoaderBoot, FirstRunOpensLevelOneInSceneOne) {
    flowtest::FlowWorld f(5);
    Loader* loader = f.boot();
    EXPECT_EQ(loader->levelCount, 5);
    EXPECT_EQ(f.world.targetFrameRate, 60);
    f.frame();
    EXPECT_EQ(f.world.activeSceneIndex(), 1);
    EXPECT_EQ(Loader::Level(), 1);
    EXPECT_EQ(Loader::Count(), 5);
    ASSERT_NE(game::Level::current(), nullptr);
    EXPECT_EQ(game::Level::current()->number, 1);
}

// The key is changed inside boot's tune step, because the loader looks up the level before boot()
// returns. The generators are compared before the frame for the same reason: the seed must be in
// place ahead of the scene build.
TEST_F(LoaderBoot, OpensTheStoredLevelSeededForIt) {
    store().setInt("Custom.Key", 3);
    flowtest::FlowWorld f(10);
    f.boot([](Loader& l) { l.levelStoreKey = "Custom.Key"; });
    // Seeded at the request; nothing draws before the scene is built here.
    engine::Random expected(143044);
    EXPECT_EQ(engine::Random::global().nextBits(), expected.nextBits());
    f.frame();
    EXPECT_EQ(f.world.activeSceneIndex(), 3);
}

// -2 has no scene of its own (SceneIndex gives -1 for such numbers), so the loader has to replace
// it with level 1 instead of passing it on.
TEST_F(LoaderBoot, ADamagedStoredNumberPlaysLevelOne) {
    store().setInt(Loader::defaultLevelStoreKey, -2);
    flowtest::FlowWorld f(5);
    f.boot();
    f.frame();
    EXPECT_EQ(Loader::Level(), 1);
    EXPECT_EQ(f.world.activeSceneIndex(), 1);
}

// The first loader stays registered and the newcomer is already marked destroyed when addComponent
// returns. The build count is taken after the first scene has loaded, so any rise in the next
// frame could come only from a further load.
TEST_F(LoaderBoot, ASecondLoaderRemovesItself) {
    flowtest::FlowWorld f(5);
    Loader* first = f.boot();
    f.frame();
    const int builds = f.catalog.builds;
    auto* second = f.world.createObject("Stray")->addComponent<Loader>();
    EXPECT_TRUE(second->destroyed());
    EXPECT_EQ(Loader::loader(), first);
    f.frame();
    EXPECT_EQ(f.catalog.builds, builds) << "the stray loader must not load a scene";
}

// Disabling happens before creation finishes. The loader can still be found through
// Loader::loader(), but levelCount stays at 1 although the catalog has 5 scenes.
TEST_F(LoaderBoot, ADisabledLoaderRegistersAndLoadsNothing) {
    flowtest::FlowWorld f(5);
    Loader* loader = f.boot([](Loader& l) { l.setEnabled(false); });
    f.frame();
    EXPECT_EQ(Loader::loader(), loader);
    EXPECT_EQ(loader->levelCount, 1);
    EXPECT_EQ(f.catalog.builds, 0);
    EXPECT_EQ(Loader::Level(), 1);
}

// Both 1 and 4 scenes fail against a loopStart of 4, and 5 is the smallest count that boots. The
// log capture is opened ahead of boot(), since that is when the problem is reported.
TEST_F(LoaderBoot, RefusesAListWithNoMoreScenesThanLoopStart) {
    for (int scenes : {1, 4}) {
        engine::LogCapture log;
        flowtest::FlowWorld f(scenes);
        Loader* loader = f.boot();
        f.frame();
        EXPECT_EQ(f.catalog.builds, 0) << scenes << " scenes";
        EXPECT_NE(loader->bootProblem().find("loopStart is 4"), std::string::npos) << loader->bootProblem();
        EXPECT_TRUE(log.contains(loader->bootProblem()));
    }
    flowtest::FlowWorld ok(5);
    EXPECT_TRUE(ok.boot()->bootProblem().empty());
}

TEST_F(LoaderBoot, ReloadEmptiesTheChannelFirst) {
    flowtest::FlowWorld f(5);
    f.boot();
    f.frame();
    int calls = 0;
    // The unary plus turns the lambda into a plain function pointer, which cannot capture. A
    // static pointer gives it a way to reach the local count.
    static int* counter = nullptr;
    counter = &calls;
    game::Channel::Subscribe("Probe", game::Response::Of(+[](engine::Component*) { ++*counter; }));
    // No frame runs between the reload and the broadcast, so the subscription must be dropped
    // inside the Reload call itself.
    Loader::Reload();
    game::Channel::Broadcast("Probe");
    EXPECT_EQ(calls, 0);
}

// Next only records the number; Reload and the following frame open the scene.
TEST_F(LoaderBoot, NextStoresTheNumberForTheFollowingReload) {
    flowtest::FlowWorld f(10);
    f.boot();
    f.frame();
    Loader::Next(7);
    EXPECT_EQ(store().getInt(Loader::defaultLevelStoreKey), 7);
    EXPECT_EQ(Loader::Level(), 7);
    Loader::Reload();
    f.frame();
    EXPECT_EQ(f.world.activeSceneIndex(), 7);
    EXPECT_EQ(game::Level::current()->number, 7);
}

TEST_F(LoaderBoot, SetLevelStoresTheOpenSceneIndex) {
    store().setInt(Loader::defaultLevelStoreKey, 2);
    flowtest::FlowWorld f(5);
    Loader* loader = f.boot();
    f.frame();
    // The store now disagrees with the open scene, so a result of 2 can come only from the scene
    // index.
    store().setInt(Loader::defaultLevelStoreKey, 9);
    engine::LogCapture log;
    loader->SetLevel();
    EXPECT_EQ(store().getInt(Loader::defaultLevelStoreKey), 2);
    EXPECT_TRUE(log.contains("Level Set: 2"));
}

} // namespace
