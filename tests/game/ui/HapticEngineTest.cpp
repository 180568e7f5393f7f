/*
 * Calls each haptic operation from a table and checks that it asks for one feedback, the one named
 * in its row. The requests are recorded in static state behind Haptics, so a reset comes before
 * each call and once more after the last. SCOPED_TRACE puts the row's name into a failure message.
 */
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"
#include "game/ui/HapticEngine.h"

using engine::Haptics;
using game::HapticEngine;

TEST(HapticEngine, EachOperationRequestsItsOwnFeedbackOnce) {
    struct Case {
        const char* name;
        void (*call)();
        Haptics::Feedback expected;
    };
    const Case cases[] = {
        {"NotificationFeedbackSuccess", HapticEngine::NotificationFeedbackSuccess, Haptics::Feedback::Success},
        {"NotificationFeedbackWarning", HapticEngine::NotificationFeedbackWarning, Haptics::Feedback::Warning},
        {"NotificationFeedbackError", HapticEngine::NotificationFeedbackError, Haptics::Feedback::Error},
        {"ImpactFeedbackLight", HapticEngine::ImpactFeedbackLight, Haptics::Feedback::Light},
        {"ImpactFeedbackMedium", HapticEngine::ImpactFeedbackMedium, Haptics::Feedback::Medium},
        {"ImpactFeedbackHeavy", HapticEngine::ImpactFeedbackHeavy, Haptics::Feedback::Heavy},
        {"ImpactFeedbackSoft", HapticEngine::ImpactFeedbackSoft, Haptics::Feedback::Soft},
        {"ImpactFeedbackRigid", HapticEngine::ImpactFeedbackRigid, Haptics::Feedback::Rigid},
        {"SelectionFeedback", HapticEngine::SelectionFeedback, Haptics::Feedback::Selection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts outlive a row, so without this reset the second row would find a total of 2.
        Haptics::reset();
        c.call();
        EXPECT_EQ(Haptics::total(), 1);
        EXPECT_EQ(Haptics::count(c.expected), 1);
        EXPECT_EQ(Haptics::last(), c.expected);
    }
    // Leaves no recorded request behind for tests that run later in the same process.
    Haptics::reset();
}
