/*
 * Checks the colour helpers on glm::vec4 values in red, green, blue, alpha order. H, S and V read
 * a component when given a colour alone and return an edited colour when given a value too.
 * Channel edits are compared exactly, HSV results within 1e-5 because the conversion rounds.
 */
#include <gtest/gtest.h>

#include "game/core/ColorExtensions.h"

namespace C = game::ColorExtensions;

namespace {
void expectNear(glm::vec4 a, glm::vec4 b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "channel " << i;
}
} // namespace

TEST(ColorExtensions, ChannelEditsTouchOneChannel) {
    const glm::vec4 c(0.1f, 0.2f, 0.3f, 0.4f);
    // The 9 lies far outside 0 to 1 and must come back as it is, since channel edits do not clamp.
    EXPECT_EQ(C::R(c, 9), glm::vec4(9, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(C::G(c, 9), glm::vec4(0.1f, 9, 0.3f, 0.4f));
    EXPECT_EQ(C::B(c, 9), glm::vec4(0.1f, 0.2f, 9, 0.4f));
    EXPECT_EQ(C::A(c, 9), glm::vec4(0.1f, 0.2f, 0.3f, 9));
}

TEST(ColorExtensions, HsvReadsOfKnownColours) {
    struct Case { glm::vec4 c; float h, s, v; };
    // Hue is a fraction of the full turn. Grey and black have none, and black would also divide by
    // zero for saturation, so both must read 0.
    const Case cases[] = {
        {{1, 0, 0, 1}, 0.0f, 1.0f, 1.0f},
        {{0, 1, 0, 1}, 1.0f / 3.0f, 1.0f, 1.0f},
        {{0, 0, 1, 1}, 2.0f / 3.0f, 1.0f, 1.0f},
        {{1, 0, 1, 1}, 5.0f / 6.0f, 1.0f, 1.0f},   // magenta: hue wraps below 0 to 5/6
        {{0.5f, 0.5f, 0.5f, 1}, 0.0f, 0.0f, 0.5f},
        {{0, 0, 0, 1}, 0.0f, 0.0f, 0.0f},
        {{0.5f, 0.25f, 0.25f, 1}, 0.0f, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(C::H(k.c), k.h, 1e-5f);
        EXPECT_NEAR(C::S(k.c), k.s, 1e-5f);
        EXPECT_NEAR(C::V(k.c), k.v, 1e-5f);
    }
}

TEST(ColorExtensions, HsvEditsAreUnclampedAndOpaque) {
    expectNear(C::V({1, 0, 0, 1}, 2.0f), {2, 0, 0, 1});
    expectNear(C::H({1, 0, 0, 0.5f}, 1.0f / 3.0f), {0, 1, 0, 1});   // alpha back to 1
    expectNear(C::H({1, 0, 0, 1}, 1.0f), {1, 0, 0, 1});               // hue wraps
    expectNear(C::S({1, 0, 0, 1}, 0.0f), {1, 1, 1, 1});
    // Editing a component to its own value gives the colour back (opaque).
    const glm::vec4 teal(0.2f, 0.6f, 0.5f, 0.3f);
    expectNear(C::H(teal, C::H(teal)), {0.2f, 0.6f, 0.5f, 1.0f});
}
