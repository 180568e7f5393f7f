// The touch button: a press counts only when the touch began and ended inside the hit box.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/Log.h"
#include "game/ui/TapArea.h"
#include "game/ui/UiScene.h"

namespace {

using Touch = uitest::UiScene::Touch;

// One touch event, with its position in screen pixels.
struct Step {
    Touch kind;
    glm::vec2 at;
};

// A sequence of touches and what it must cause: button events and log lines are counted apart,
// because a press can be released without counting.
struct PressCase {
    const char* name;
    std::vector<Step> steps;
    int events;    // OnButtonPress calls
    int releases;  // "Released: " lines
};

// The screen's centre, the exact corner of the 300 x 100 hit box (540 + 150, 960 + 50), and a
// point 210 pixels beyond its right side.
constexpr glm::vec2 kIn{540, 960}, kEdge{690, 1010}, kOut{900, 960};

// Counts the button's events through a registered action, as level data wires it.
class Counter : public engine::Component {
    ENGINE_COMPONENT(Counter)
public:
    void Count() { ++count; }
    int count = 0;
};
// The binding in the rigs names its action as text, so "Count" has to be registered here to be
// found.
ENGINE_REGISTER_COMPONENT(Counter, [](engine::FieldTable<Counter>& t) { t.action("Count", &Counter::Count); });

// A button with a counter wired to its press event, run for ten frames (0.17 s) so that the hit
// box exists before the first touch.
struct ButtonRig {
    explicit ButtonRig(bool enabled = true) {
        button = s.button("Play", {0, 0}, {300, 100});  // hit box 390..690 x 910..1010 on screen
        counter = button->object().addComponent<Counter>();
        button->OnButtonPress.bindings.push_back({counter, "Count"});
        button->setEnabled(enabled);
        s.idle(10);  // the hit box is built 0.1 s after the start
    }
    uitest::UiScene s;
    game::TapButton* button;
    Counter* counter;
};

TEST(TapButton, PressReleaseAndSlideOffTable) {
    // Sliding off ends the press there and then: it logs one release and sends no event, and
    // coming back does not revive it. A touch that began outside never starts a press, so it logs
    // nothing either.
    const PressCase cases[] = {
        {"tap inside", {{Touch::Down, kIn}, {Touch::Up, kIn}}, 1, 1},
        {"on the border counts", {{Touch::Down, kEdge}, {Touch::Up, kEdge}}, 1, 1},
        {"slide off, lift outside", {{Touch::Down, kIn}, {Touch::Move, kOut}, {Touch::Up, kOut}}, 0, 1},
        {"slide off and back, lift inside", {{Touch::Down, kIn}, {Touch::Move, kOut}, {Touch::Move, kIn}, {Touch::Up, kIn}}, 0, 1},
        {"began outside, lift inside", {{Touch::Down, kOut}, {Touch::Move, kIn}, {Touch::Up, kIn}}, 0, 0},
        {"hold inside", {{Touch::Down, kIn}, {Touch::Move, kIn + glm::vec2(20, 0)}, {Touch::None, {}}}, 0, 0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonRig rig;
        // Made after the rig, so only lines logged during the steps are counted.
        engine::LogCapture log;
        for (const Step& st : c.steps) rig.s.touch(st.kind, st.at);
        rig.s.idle(2);
        EXPECT_EQ(rig.counter->count, c.events);
        EXPECT_EQ(log.count("Released: Play"), c.releases);
        // Only the row that ends with Touch::None still has its finger down, so only there the
        // button stays pressed.
        EXPECT_EQ(rig.button->state, c.steps.back().kind == Touch::None ? game::TapButton::State::Pressed
                                                                        : game::TapButton::State::Released);
    }
}

TEST(TapButton, ADisabledOrNotYetReadyButtonIgnoresTouchesAndShowsGrey) {
    {
        ButtonRig rig(false);
        rig.s.touch(Touch::Down, kIn);
        rig.s.touch(Touch::Up, kIn);
        EXPECT_EQ(rig.counter->count, 0);
        EXPECT_NEAR(rig.button->top->color.r, rig.button->top->color.b, 1e-4f) << "grey: no saturation";
    }
    {
        uitest::UiScene s;
        game::TapButton* b = s.button("Early", {0, 0}, {300, 100});
        // No idle frames come first, unlike in the rig, so the touch arrives before the hit box is
        // built.
        s.touch(Touch::Down, kIn);  // within the first 0.1 s: no hit box yet
        s.touch(Touch::Up, kIn);
        EXPECT_TRUE(b->hitBox.empty());
        EXPECT_EQ(b->state, game::TapButton::State::Released);
    }
}

TEST(TapButton, TheHitBoxIsInScreenPixelsFromTheCentreAndTheRestingLookSettles) {
    ButtonRig rig;
    // Measured from the button's centre: adding 540, 960 gives 390 to 690 by 910 to 1010 on
    // screen.
    EXPECT_EQ(rig.button->hitBox.min, glm::vec2(-150, -50));
    EXPECT_EQ(rig.button->hitBox.size, glm::vec2(300, 100));
    rig.s.touch(Touch::Down, kIn);
    // A pressed top sits at 0; at rest it is raised to 8 with the shadow at -4. The ten frames
    // after the release let it settle there.
    EXPECT_EQ(rig.button->top->rectTransform()->anchoredPosition, glm::vec2(0, 0));
    rig.s.touch(Touch::Up, kIn);
    rig.s.idle(10);
    EXPECT_FLOAT_EQ(rig.button->top->rectTransform()->anchoredPosition.y, 8.0f);
    EXPECT_FLOAT_EQ(rig.button->shadow->rectTransform()->anchoredPosition.y, -4.0f);
    EXPECT_EQ(rig.button->top->color, rig.button->released);
}

TEST(TapButton, ShowPopsInAndTakesTouchesOnlyOnceItEnds) {
    ButtonRig rig(false);
    rig.button->Hide();
    EXPECT_FALSE(rig.button->object().activeSelf());
    rig.button->Show();
    EXPECT_TRUE(rig.button->object().activeSelf());
    // The pop-in ends between frame 44 (0.73 s) and frame 47 (0.78 s), and the button is enabled
    // only then.
    rig.s.idle(44);  // 0.73 s
    EXPECT_FALSE(rig.button->enabled());
    rig.s.idle(3);
    EXPECT_TRUE(rig.button->enabled());
    EXPECT_FLOAT_EQ(rig.button->transform().localScale().x, 1.0f);
}

TEST(TapArea, ATouchThatBeginsInsideTapsOnceWhenOnce) {
    uitest::UiScene s;
    // Centred on the screen, the area covers y from 760 to 1160, so 1100 is inside and 300 is
    // outside.
    engine::RectTransform* r = s.rect("Area", nullptr, {0, 0}, {1080, 400});
    auto* area = r->object().addComponent<game::TapArea>();
    auto* counter = r->object().addComponent<Counter>();
    area->OnTap.bindings.push_back({counter, "Count"});
    area->once = true;
    s.idle(10);
    s.touch(Touch::Down, {100, 1100});
    EXPECT_EQ(counter->count, 1) << "no release needed";
    s.touch(Touch::Up, {100, 1100});
    s.touch(Touch::Down, {100, 1100});
    EXPECT_EQ(counter->count, 1) << "once";
    s.touch(Touch::Up, {100, 1100});
    // With the area enabled and once turned off, only the position of the next touch can keep the
    // count at 1.
    area->setEnabled(true);
    area->once = false;
    s.touch(Touch::Down, {100, 300});  // outside
    EXPECT_EQ(counter->count, 1);
}

} // namespace
