/*
 * Checks that Haptics keeps a count per feedback kind, a total and the last kind played, and that
 * reset() clears them; the state is static, so the test resets before it counts.
 */
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"

using engine::Haptics;

TEST(Haptics, CountsEachKindAndResets) {
    Haptics::reset();
    EXPECT_FALSE(Haptics::last().has_value());
    Haptics::play(Haptics::Feedback::Rigid);
    Haptics::play(Haptics::Feedback::Rigid);
    Haptics::play(Haptics::Feedback::Success);
    EXPECT_EQ(Haptics::count(Haptics::Feedback::Rigid), 2);
    EXPECT_EQ(Haptics::count(Haptics::Feedback::Success), 1);
    EXPECT_EQ(Haptics::count(Haptics::Feedback::Error), 0);
    EXPECT_EQ(Haptics::total(), 3);
    EXPECT_EQ(Haptics::last(), Haptics::Feedback::Success);
    Haptics::reset();
    EXPECT_EQ(Haptics::total(), 0);
    EXPECT_FALSE(Haptics::last().has_value());
}
