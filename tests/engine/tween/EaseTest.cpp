/*
 * Checks the easing curves through the single function ease(curve, t). One test walks over all
 * curves by index and looks at their ends, one compares chosen points with known values, and one
 * samples the elastic and back curves for their overshoot.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/Ease.h"

using namespace engine;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        // Compared without tolerance: a tween must land on its target itself, not on a value next
        // to it.
        EXPECT_EQ(ease(e, 0.0f), 0.0f);
        EXPECT_EQ(ease(e, 1.0f), 1.0f);
        // Clamped outside [0, 1], so a tween stepped past its end never overshoots.
        EXPECT_EQ(ease(e, -0.5f), 0.0f);
        EXPECT_EQ(ease(e, 1.5f), 1.0f);
        // Continuous at the ends: no jump in the first or last step.
        EXPECT_NEAR(ease(e, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(ease(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Some values worked out: InSine at 1/3 is 1 - cos(30°) = 0.1339746, OutSine there is sin(30°)
    // = 0.5, and InExpo at 0.5 is 2^(5 - 10) = 0.03125. OutBounce first touches 1 at 1/2.75, where
    // 7.5625 * t * t = 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InSine, 1.0f / 3.0f, 0.1339746f},
        {Ease::OutSine, 1.0f / 3.0f, 0.5f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        // In-out curves pass the middle at one half.
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InOutQuint, 0.5f, 0.5f},    {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InOutCirc, 0.5f, 0.5f},     {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutElastic, 0.5f, 0.5f},  {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseTest, OvershootingCurvesLeaveTheRangeAndComeBack) {
    float elasticMax = 0.0f, backMin = 0.0f, backOutMax = 0.0f;
    // Samples t from 0.001 to 0.999. The ends are left out, as they are fixed at 0 and 1 and tell
    // nothing about the swing between them.
    for (int i = 1; i < 1000; ++i) {
        const float t = i / 1000.0f;
        elasticMax = std::max(elasticMax, ease(Ease::OutElastic, t));
        backMin = std::min(backMin, ease(Ease::InBack, t));
        backOutMax = std::max(backOutMax, ease(Ease::OutBack, t));
    }
    EXPECT_GT(elasticMax, 1.3f);  // the first swing past the end
    EXPECT_LT(backMin, -0.09f);
    EXPECT_GT(backOutMax, 1.09f);
    // Out-elastic has settled well before the end.
    EXPECT_NEAR(ease(Ease::OutElastic, 0.9f), 1.0f, 0.002f);
}
