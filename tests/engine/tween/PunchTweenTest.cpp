/*
 * Checks that punch tweens push a value away from its start and bring it back. Position and scale
 * share one table of cases, in which a helper turns each frame's value into a signed fraction of
 * the punch vector. Rotation has a test of its own, which compares quaternions. The start value is
 * read before the punch begins, as the later checks measure against it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/epsilon.hpp>

#include "TweenFixture.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {
using PunchTweenTest = TweenFixture;
using Property = PunchTween::Property;

// The property's offset from its start value, measured along the punch.
float along(const SceneObject& o, Property property, const glm::vec3& start, const glm::vec3& punch) {
    const Transform& t = o.transform();
    const glm::vec3 v = property == Property::Position ? t.localPosition() : t.localScale();
    // Dividing the projection by the squared length gives 1 at start + punch, 0 at the start and a
    // negative value on the far side. The punch must not be zero, or this divides by zero.
    return glm::dot(v - start, punch) / glm::dot(punch, punch);
}
} // namespace

TEST_F(PunchTweenTest, SwingsPastTheStartByTheElasticityAndReturnsExactly) {
    struct Case {
        const char* name;
        Property property;
        float elasticity;
    };
    const Case cases[] = {
        {"position, elastic", Property::Position, 0.75f},
        {"position, stiff", Property::Position, 0.0f},
        {"scale, elastic", Property::Scale, 0.75f},
        {"scale, stiff", Property::Scale, 0.0f},
    };
    const glm::vec3 punch{0.2f, 0.4f, -0.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        o->transform().setLocalPosition({1.0f, 2.0f, 3.0f});
        o->transform().setLocalScale({0.5f, 0.75f, 1.25f});
        const glm::vec3 start = c.property == Property::Position ? o->transform().localPosition()
                                                                  : o->transform().localScale();
        TweenHandle h = c.property == Property::Position ? TweenHandle(tweens.punchPosition(*o, punch, 0.5f, 2, c.elasticity))
                                                         : TweenHandle(tweens.punchScale(*o, punch, 0.5f, 2, c.elasticity));
        // Both extremes begin at 0, the start value, so a punch that never swings past the start
        // leaves back at 0.
        float out = 0.0f, back = 0.0f;
        // The punch takes 0.5 s, or 30 frames. The loop stops after 29 so that the exact return
        // can be checked on the last frame alone.
        for (int f = 0; f < 29; ++f) {
            frames(1);
            const float a = along(*o, c.property, start, punch);
            out = std::max(out, a);
            back = std::min(back, a);
        }
        EXPECT_GT(out, 0.7f);  // the first swing nearly reaches the punch
        if (c.elasticity > 0.0f) {
            EXPECT_LT(back, -0.3f);
        } else {
            // A stiff punch may not cross the start; the small margin only absorbs rounding.
            EXPECT_GE(back, -1e-6f);
        }
        frames(1);
        EXPECT_FALSE(h.isActive());
        EXPECT_EQ(c.property == Property::Position ? o->transform().localPosition() : o->transform().localScale(),
                  start);
    }
}

TEST_F(PunchTweenTest, RotationReturnsToTheStart) {
    const glm::quat start = eulerToQuat({10.0f, 30.0f, 0.0f});
    object->transform().setLocalRotation(start);
    tweens.punchRotation(*object, {0.0f, 0.0f, 45.0f}, 0.3f, 3, 0.5f);
    frames(4);
    // q and -q are the same rotation, hence the absolute value. A dot product below 0.999 means a
    // turn of more than about 5 degrees.
    EXPECT_LT(std::abs(glm::dot(object->transform().localRotation(), start)), 0.999f);  // it did turn
    // 4 + 14 = 18 frames, the full 0.3 s.
    frames(14);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(object->transform().localRotation(), start, 1e-6f)));
}
