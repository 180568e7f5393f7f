// The developer reload: releasing space reloads the open scene, with the channel emptied.
#include <gtest/gtest.h>

#include "engine/input/InputState.h"
#include "engine/storage/KeyValueStore.h"
#include "game/flow/FlowWorld.h"
#include "game/flow/Reloader.h"

namespace {

// The reloader sits on the persistent main module, so it outlives the scene it reloads. Input
// state is global and is cleared at both ends of the test.
TEST(Reloader, ReleasingSpaceReloadsTheOpenSceneWithAnEmptyChannel) {
    engine::KeyValueStore::openGlobalInMemory();
    engine::InputState& input = engine::InputState::global();
    input.clear();
    flowtest::FlowWorld f(5);
    f.boot()->object().addComponent<game::Reloader>();
    f.frame();
    ASSERT_EQ(f.world.activeSceneIndex(), 1);
    const int builds = f.catalog.builds;
    static int calls = 0;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    calls = 0;
    game::Channel::Subscribe("Probe", game::Response::Of(+[](engine::Component*) { ++calls; }));

    input.beginFrame();
    input.key(engine::InputState::Key::Space, true);
    f.frame();
    EXPECT_EQ(f.catalog.builds, builds) << "pressing is not enough";

    // The key goes up in a new input frame, and the reload completes within the same world frame.
    input.beginFrame();
    input.key(engine::InputState::Key::Space, false);
    f.frame();
    EXPECT_EQ(f.catalog.builds, builds + 1);
    EXPECT_EQ(f.world.activeSceneIndex(), 1);
    game::Channel::Broadcast("Probe");
    EXPECT_EQ(calls, 0);

    // A new input frame drops the release, which would otherwise trigger again.
    input.beginFrame();
    f.frame();
    EXPECT_EQ(f.catalog.builds, builds + 1) << "one release, one reload";
    input.clear();
}

} // namespace
