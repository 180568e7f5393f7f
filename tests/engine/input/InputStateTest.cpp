/*
 * Feeds raw touch, mouse and key events to an InputState by hand, frame by frame, and checks what
 * a reader sees. beginFrame() opens a frame, events follow, and the state is read within that same
 * frame. The next beginFrame() ends one-frame edges, drops finished touches and brings in whatever
 * had to wait because two edges fell into one frame. The fixture's state starts fresh for each
 * test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/input/InputState.h"

using engine::InputState;
using Phase = InputState::TouchPhase;
using Key = InputState::Key;

namespace {

// A private state per test; phases() lists the touches' phases in their order.
class InputStateTest : public ::testing::Test {
protected:
    std::vector<Phase> phases() const {
        std::vector<Phase> out;
        for (const InputState::Touch& t : input.touches()) out.push_back(t.phase);
        return out;
    }

    InputState input;
};

} // namespace

TEST_F(InputStateTest, TouchPhasesOverFrames) {
    input.beginFrame();
    input.touchDown(4, {100, 200});
    // An ASSERT, because touch(0) throws when there is no touch and would hide the real failure.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, Phase::Began);
    EXPECT_EQ(input.touch(0).id, 4);
    EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(0.0f));

    input.beginFrame();
    EXPECT_EQ(phases(), std::vector{Phase::Stationary});

    input.beginFrame();
    // Deltas run from the previous frame's position: (100, 200) to (130, 180) gives (30, -20),
    // whatever the stop at (110, 190).
    input.touchMove(4, {110, 190});
    input.touchMove(4, {130, 180});   // several moves in a frame add up
    EXPECT_EQ(input.touch(0).phase, Phase::Moved);
    EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(30, -20));
    EXPECT_EQ(input.touch(0).position, glm::vec2(130, 180));

    input.beginFrame();
    input.touchMove(4, {130, 180});   // reported but not moved
    EXPECT_EQ(input.touch(0).phase, Phase::Stationary);
    EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(0.0f));

    input.beginFrame();
    // The release position counts as movement too: 135 - 130 = 5 in x, yet the phase is Ended, not
    // Moved.
    input.touchUp(4, {135, 180});
    EXPECT_EQ(phases(), std::vector{Phase::Ended});
    EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(5, 0));

    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_THROW(input.touch(0), std::out_of_range);
}

TEST_F(InputStateTest, TapWithinOneFrameStillShowsBothEdges) {
    input.beginFrame();
    input.touchDown(1, {10, 10});
    input.touchMove(1, {12, 10});
    // A touch has one phase per frame, so Began stays and the release waits; otherwise code
    // polling once a frame would miss the start of the tap.
    input.touchUp(1, {14, 10});
    EXPECT_EQ(phases(), std::vector{Phase::Began});

    input.beginFrame();
    EXPECT_EQ(phases(), std::vector{Phase::Ended});
    EXPECT_EQ(input.touch(0).position, glm::vec2(14, 10));

    // Up and down again in one frame: the new touch begins on the next frame.
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    input.touchDown(2, {0, 0});
    input.beginFrame();
    input.touchUp(2, {0, 0});
    // Id 2 is reused while its old touch still shows as Ended. The move goes to the waiting touch,
    // which therefore begins at (60, 50), not (50, 50).
    input.touchDown(2, {50, 50});
    input.touchMove(2, {60, 50});
    EXPECT_EQ(phases(), std::vector{Phase::Ended});
    input.beginFrame();
    EXPECT_EQ(phases(), std::vector{Phase::Began});
    EXPECT_EQ(input.touch(0).position, glm::vec2(60, 50));
}

TEST_F(InputStateTest, TouchesKeepTheirOrderAndCancelHasNoEnded) {
    input.beginFrame();
    input.touchDown(7, {1, 1});
    input.beginFrame();
    input.touchDown(3, {2, 2});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(phases(), (std::vector{Phase::Stationary, Phase::Began}));
    EXPECT_EQ(input.touch(0).id, 7);   // the first finger stays first

    input.beginFrame();
    // Cancelled shows for one frame, as Ended does; then the touch goes and id 3 moves down to
    // index 0.
    input.touchCancel(7);
    input.touchUp(99, {0, 0});         // no such touch: ignored
    EXPECT_EQ(phases(), (std::vector{Phase::Cancelled, Phase::Stationary}));

    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).id, 3);
}

TEST_F(InputStateTest, MouseAndKeyEdgesLastOneFrame) {
    input.beginFrame();
    input.mouseButton(true);
    // The release waits a frame, so the button still reads as held here and the two edges do not
    // show together.
    input.mouseButton(false);          // click within one frame
    input.key(Key::Space, true);
    input.key(Key::Space, true);       // repeat while held
    EXPECT_TRUE(input.mousePressed());
    EXPECT_TRUE(input.mouseHeld());
    EXPECT_FALSE(input.mouseReleased());
    EXPECT_TRUE(input.keyDown(Key::Space));

    input.beginFrame();
    EXPECT_FALSE(input.mousePressed());
    EXPECT_FALSE(input.mouseHeld());
    EXPECT_TRUE(input.mouseReleased());
    EXPECT_FALSE(input.keyDown(Key::Space));
    EXPECT_TRUE(input.keyHeld(Key::Space));
    // The press was a frame ago, so this release shows at once.
    input.key(Key::Space, false);
    EXPECT_TRUE(input.keyUp(Key::Space));

    input.beginFrame();
    EXPECT_FALSE(input.mouseReleased());
    EXPECT_FALSE(input.keyUp(Key::Space));
    EXPECT_FALSE(input.keyHeld(Key::Space));

    input.key(static_cast<Key>(1000), true);   // not a key: dropped, no crash
    EXPECT_FALSE(input.keyHeld(static_cast<Key>(1000)));
}

TEST_F(InputStateTest, AxesFromKeyCombinations) {
    struct Case { std::vector<Key> held; float horizontal, vertical; };
    const Case cases[] = {
        {{}, 0, 0},
        {{Key::Right}, 1, 0},
        {{Key::A}, -1, 0},
        {{Key::Left, Key::Right}, 0, 0},
        {{Key::A, Key::Right}, 0, 0},
        {{Key::D, Key::Right}, 1, 0},      // two keys of one side do not add up
        {{Key::W, Key::Down}, 0, 0},
        {{Key::Up, Key::D}, 1, 1},
        {{Key::S, Key::Left}, -1, -1},
    };
    for (const Case& c : cases) {
        InputState state;
        state.beginFrame();
        for (Key k : c.held) state.key(k, true);
        // Opposite sides cancel and a side counts once: D and Right give 1 - 0 = 1, A and Right
        // give 1 - 1 = 0.
        EXPECT_EQ(state.getAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(state.getAxis("Vertical"), c.vertical);
        EXPECT_EQ(state.getAxis("Jump"), 0.0f);
    }
}

TEST_F(InputStateTest, ScreenSizeAndClear) {
    EXPECT_EQ(input.screenWidth(), 1080);
    EXPECT_EQ(input.screenHeight(), 1920);
    input.setScreenSize(0, -5);        // readers divide by it
    EXPECT_EQ(input.screenWidth(), 1);
    EXPECT_EQ(input.screenHeight(), 1);
    input.setScreenSize(800, 600);

    input.beginFrame();
    input.touchDown(1, {5, 5});
    input.touchUp(1, {5, 5});          // waiting for the next frame
    input.key(Key::W, true);
    // The waiting release must go along with the touch, or the next frame would show an Ended
    // touch. The screen size survives.
    input.clear();
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.keyHeld(Key::W));
    EXPECT_EQ(input.screenWidth(), 800);
}
