// The test players' sidestep: a king that stands for over a second while its player wants it
// to go heads square to the wish for a moment, then takes the wish again; a king that walks,
// or a player that wants nothing, never sidesteps.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "game/sim/Sidestep.h"

namespace {

// Looks four times a second at a king that moves `pace` units a look while wanting `want`;
// returns how many looks headed elsewhere than the wish, and checks each such heading.
int sidestepsOver(float seconds, float pace, glm::vec2 want) {
    game::Sidestep step;
    std::mt19937 random(3);
    glm::vec2 at(0.0f);
    int aside = 0;
    for (int look = 0; look < int(seconds * 4.0f); ++look) {
        at.x += pace;
        glm::vec2 heading;
        if (!step.stepping(at, 0.25f, heading)) heading = step.choose(want, random);
        if (heading == want) continue;
        ++aside;
        EXPECT_NEAR(glm::dot(heading, want), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(heading), 1.0f, 1e-5f);
    }
    return aside;
}

TEST(Sidestep, AWedgedKingStepsAsideForAMomentThenTakesItsWishAgain) {
    const glm::vec2 north(0.0f, 1.0f);
    // Standing: the fifth look (past a second) turns aside, and the sidestep holds three more
    // looks. The time standing counts on meanwhile, so a king that stays wedged turns again
    // at the tenth look.
    EXPECT_EQ(sidestepsOver(1.0f, 0.0f, north), 0);
    EXPECT_EQ(sidestepsOver(1.25f, 0.0f, north), 1);
    EXPECT_EQ(sidestepsOver(2.25f, 0.0f, north), 4);
    EXPECT_EQ(sidestepsOver(2.5f, 0.0f, north), 5);
    EXPECT_EQ(sidestepsOver(10.0f, 0.2f, north), 0) << "a walking king";
    EXPECT_EQ(sidestepsOver(10.0f, 0.0f, glm::vec2(0.0f)), 0) << "no wish";
}

} // namespace
