// The root's label and bar, the statistics' formats, the end screen's timed pop-ins and the
// finger hint's path.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui/EndScreen.h"
#include "game/ui/InfCtrlPanel.h"
#include "game/ui/StatsPanel.h"
#include "game/ui/UiScene.h"

namespace {

// Makes a 200 x 50 text at the centre of its parent; a null parent is allowed, as the level label
// below uses it.
engine::CanvasText* text(uitest::UiScene& s, const char* name, engine::SceneObject* parent) {
    return s.rect(name, parent, {0, 0}, {200, 50})->object().addComponent<engine::CanvasText>();
}

TEST(UI, TheLabelShowsTheLevelAndTheBarClosesATenthOfTheGap) {
    uitest::UiScene s;
    s.ui->levelLabel = text(s, "Label", nullptr);
    s.ui->progressFill = s.rect("Bar", nullptr, {0, 0}, {100, 10})->object().addComponent<engine::CanvasImage>();
    s.ui->progressFill->fillAmount = 0.0f;
    s.ui->level(12);
    EXPECT_EQ(s.ui->levelLabel->text, "LEVEL 12");
    // Each call moves the fill by a tenth of the distance to the clamped value: 0 + 0.1 x (1 - 0)
    // = 0.1.
    s.ui->progress(2.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(s.ui->progressFill->fillAmount, 0.1f);
    // Clamped to 0, so the fill goes from 0.1 to 0.1 + 0.1 x (0 - 0.1) = 0.09.
    s.ui->progress(-1.0f);
    EXPECT_FLOAT_EQ(s.ui->progressFill->fillAmount, 0.09f);
}

// An end screen with its message, overlay, four statistics and button, left inactive so that Show
// has to bring it up. The scene owns all of them; end and stats only point into it.
struct EndRig {
    explicit EndRig(bool showButton) {
        s.ui->showButton = showButton;
        engine::World::BuildScope build(s.world);
        engine::RectTransform* screen = s.stretch("End", nullptr);
        end = screen->object().addComponent<game::EndScreen>();
        end->message = text(s, "Message", &screen->object());
        end->overlay = s.stretch("Overlay", &screen->object())->object().addComponent<engine::CanvasImage>();
        end->overlay->color.a = 0.0f;
        engine::RectTransform* panel = s.rect("Stats", &screen->object(), {0, 0}, {600, 400});
        stats = panel->object().addComponent<game::StatsPanel>();
        end->stats = stats;
        stats->area = text(s, "Area", &panel->object());
        stats->draft = text(s, "Draft", &panel->object());
        stats->kills = text(s, "Kills", &panel->object());
        stats->casualities = text(s, "Lost", &panel->object());
        end->button = s.button("Again", {0, -400}, {400, 120}, &screen->object());
        // The button starts without taking touches, so a later enabled state can only come from
        // the pop-in.
        end->button->setEnabled(false);
        screen->object().setActive(false);
    }
    uitest::UiScene s;
    game::EndScreen* end;
    game::StatsPanel* stats;
};

TEST(EndScreen, HeaderStatisticsAndButtonPopInOnTheirTimes) {
    EndRig rig(true);
    rig.s.me->stats.area = 12.6f;
    rig.s.me->stats.enlisted = 7;
    rig.end->Show("VICTORY!", "Next Battle", {31 / 255.0f, 230 / 255.0f, 70 / 255.0f, 1});
    EXPECT_TRUE(rig.end->object().activeSelf());
    EXPECT_EQ(rig.end->message->text, "VICTORY!");
    EXPECT_EQ(rig.end->button->text(), "Next Battle");
    // The waits add up from Show at 60 frames a second: 17, 23, 63, 80, 122 and 167 frames in all.
    // Changing one wait shifts every later check.
    rig.s.idle(17);  // 0.28 s
    EXPECT_EQ(rig.end->message->transform().localScale().x, 0.0f);
    EXPECT_EQ(rig.stats->transform().localScale().x, 0.0f) << "folded flat";
    rig.s.idle(6);  // 0.38 s: the header pops in, the statistics are filled
    EXPECT_GT(rig.end->message->transform().localScale().x, 0.0f);
    EXPECT_EQ(rig.stats->area->text, "1566 ft\u00b2");
    EXPECT_EQ(rig.stats->draft->text, "7");
    EXPECT_EQ(rig.stats->kills->text, "1") << "kills plus one";
    EXPECT_EQ(rig.stats->casualities->text, "0");
    rig.s.idle(40);  // 1.05 s
    // At 1.05 s the statistics have at most begun to unfold, hence the tolerance; by 1.33 s they
    // are at full size.
    EXPECT_NEAR(rig.stats->transform().localScale().x, 0.0f, 0.05f);
    rig.s.idle(17);  // 1.33 s
    EXPECT_FLOAT_EQ(rig.stats->transform().localScale().x, 1.0f);
    EXPECT_NEAR(rig.end->overlay->color.a, 0.5f, 1e-4f);
    rig.s.idle(42);  // 2.03 s
    EXPECT_TRUE(rig.end->button->object().activeSelf());
    // The button can be seen before it can be pressed; it is enabled only when its pop-in is over.
    EXPECT_FALSE(rig.end->button->enabled());
    rig.s.idle(45);  // 2.78 s
    EXPECT_TRUE(rig.end->button->enabled());

    rig.end->Hide();
    EXPECT_FALSE(rig.end->button->object().activeSelf());
    EXPECT_EQ(rig.end->message->color, glm::vec4(1, 1, 1, 0));
}

TEST(EndScreen, WithoutShowButtonTheButtonNeverComes) {
    EndRig rig(false);
    rig.end->Show("DEFEAT!", "Play Again", {245 / 255.0f, 77 / 255.0f, 27 / 255.0f, 1});
    // Four seconds, well past the 2.78 s by which the button is ready in the test above.
    rig.s.idle(240);
    EXPECT_EQ(rig.end->button->transform().localScale().x, 0.0f);
    EXPECT_FALSE(rig.end->button->enabled());
}

TEST(InfCtrlPanel, TheFingerTracesAFlattenedFigureEight) {
    using game::InfCtrlPanel;
    // The first argument runs from 0 to 2 with the crossing at 1, and the second is the direction
    // of travel.
    EXPECT_EQ(InfCtrlPanel::Target(1.0f, 1.0f, 100.0f), glm::vec2(0, 0)) << "the crossing";
    // The distance from the crossing is u = 1 - 0.5 = 0.5, so x is 100 x 0.5 = 50 and y is 67 x
    // 0.5 x sqrt(1 - 0.25), about 29. The direction's sign only mirrors y.
    const glm::vec2 a = InfCtrlPanel::Target(0.5f, 1.0f, 100.0f), b = InfCtrlPanel::Target(0.5f, -1.0f, 100.0f);
    EXPECT_FLOAT_EQ(a.x, 50.0f);
    EXPECT_NEAR(a.y, 100.0f * 0.67f * 0.5f * std::sqrt(0.75f), 1e-3f);
    EXPECT_FLOAT_EQ(b.y, -a.y) << "the other lobe on the way back";
    EXPECT_NEAR(InfCtrlPanel::Target(0.0f, 1.0f, 100.0f).x, 100.0f, 1e-4f) << "2 x scale wide";

    InfCtrlPanel p;
    // Starts at the upper limit and heads down, so the 600 steps, ten seconds, begin with a full
    // sweep.
    p.t = 1.999f;
    p.direction = -1.0f;
    float lowest = 2.0f;
    // Counts changes of direction. A single one could also come from a finger that turns once and
    // then stops.
    int flips = 0;
    for (int i = 0; i < 600; ++i) {
        const float before = p.direction;
        p.Advance(1.0f / 60.0f);
        flips += p.direction != before;
        lowest = std::min(lowest, p.t);
        // The position stays just inside 0 to 2 after every step, including those in which it
        // turns.
        EXPECT_GE(p.t, 0.001f);
        EXPECT_LE(p.t, 1.999f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GE(flips, 2) << "it sweeps back and forth";
}

} // namespace
