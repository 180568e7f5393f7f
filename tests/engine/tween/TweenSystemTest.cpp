/*
 * Checks the tween system through its public calls: moves, scales, rotations and tweens that work
 * through getter and setter functions. Most tests create a tween, step the world by a number of
 * frames that matches its duration, then compare the value reached. Exact equality is used at the
 * end of a tween and a tolerance on the way there. Other tests cover callback order, ending tweens
 * early by target, handle or id, and targets destroyed while their tweens are running.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "TweenFixture.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {

// The tolerance applies to each component separately, not to the distance between the points.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

// A small component whose colour gives the fade tests a target that is not a scene object and can
// be destroyed separately from its owner.
class Tint : public Component {
    ENGINE_COMPONENT(Tint)
public:
    glm::vec4 color{1.0f, 0.5f, 0.25f, 1.0f};
};

using TweenSystemTest = TweenFixture;

} // namespace

TEST_F(TweenSystemTest, LinearMovePassesStartMiddleAndEndInWholeFrames) {
    object->transform().setPosition({0.0f, 1.0f, 0.0f});
    tweens.move(*object, {10.0f, 1.0f, -4.0f}, 1.0f);
    EXPECT_EQ(object->transform().position(), glm::vec3(0.0f, 1.0f, 0.0f));  // nothing before the first frame

    frames(30);
    EXPECT_TRUE(near(object->transform().position(), {5.0f, 1.0f, -2.0f}, 1e-3f));
    EXPECT_TRUE(tweens.isTweening(object));

    frames(30);
    EXPECT_EQ(object->transform().position(), glm::vec3(10.0f, 1.0f, -4.0f));  // exactly
    EXPECT_FALSE(tweens.isTweening(object));
    // isTweening must be false as soon as the move ends, while the active count is only checked a
    // frame later.
    frames(1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenSystemTest, DelayHoldsTheStartAndTheStartValueIsTakenWhenItEnds) {
    int starts = 0;
    tweens.moveLocal(*object, {4.0f, 0.0f, 0.0f}, 1.0f).setDelay(0.5f).onStart([&] { ++starts; });
    frames(15);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(0.0f));
    // Moved by someone else during the delay: the tween goes on from there.
    object->transform().setLocalPosition({2.0f, 0.0f, 0.0f});
    // 15 frames use up the rest of the delay and 30 cover half of the move. From 2 to 4 the middle
    // is 3; a start value taken at creation would give 2 instead.
    frames(15 + 30);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(object->transform().localPosition().x, 3.0f, 1e-3f);
    frames(31);
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenSystemTest, CallbacksRunOnceEachInOrder) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int framesToEnd;
        float endX;
    };
    const Case cases[] = {
        {"once", 1, LoopType::Restart, 30, 1.0f},
        {"restart three times", 3, LoopType::Restart, 90, 1.0f},
        {"yoyo there and back", 2, LoopType::Yoyo, 60, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        // The journal belongs to the fixture and is shared by the cases, so entries of the
        // previous one must go first.
        journal.clear();
        tweens.moveLocal(*o, {1.0f, 0.0f, 0.0f}, 0.5f)
            .setLoops(c.loops, c.type)
            .onStart([&] { journal.push_back("start"); })
            .onComplete([&] { journal.push_back("complete"); });
        // One frame short of the end, after every loop boundary but the last: onStart must not
        // have run again for a new loop, nor onComplete for a finished one.
        frames(c.framesToEnd - 1);
        EXPECT_EQ(journal, std::vector<std::string>{"start"});
        frames(1);
        EXPECT_EQ(journal, (std::vector<std::string>{"start", "complete"}));
        // An even number of yoyo passes ends where it began, hence 0 for that case and 1 for the
        // others.
        EXPECT_EQ(o->transform().localPosition().x, c.endX);
        frames(30);
        EXPECT_EQ(journal.size(), 2u);
    }
}

TEST_F(TweenSystemTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        // Returns how many tweens were ended. The handle cases return 1 by hand, so that one check
        // serves the whole table.
        std::function<int(TweenSystem&, SceneObject*, TweenHandle&)> end;
        int completions;
    };
    const Case cases[] = {
        {"kill", [](TweenSystem& t, SceneObject* o, TweenHandle&) { return t.kill(o); }, 0},
        {"kill with complete", [](TweenSystem& t, SceneObject* o, TweenHandle&) { return t.kill(o, true); }, 1},
        {"complete", [](TweenSystem& t, SceneObject* o, TweenHandle&) { return t.complete(o); }, 1},
        {"handle kill", [](TweenSystem&, SceneObject*, TweenHandle& h) { h.kill(); return 1; }, 0},
        {"handle complete", [](TweenSystem&, SceneObject*, TweenHandle& h) { h.complete(); return 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        int completions = 0;
        TweenHandle handle = tweens.moveLocal(*o, {10.0f, 0.0f, 0.0f}, 1.0f).onComplete([&] { ++completions; });
        frames(30);
        const float mid = o->transform().localPosition().x;
        ASSERT_NEAR(mid, 5.0f, 1e-3f);
        EXPECT_EQ(c.end(tweens, o, handle), 1);
        EXPECT_FALSE(tweens.isTweening(o));
        EXPECT_FALSE(handle.isActive());
        frames(60);
        // Completing puts the object on the end value, 10, even though only half the time has
        // passed. Killing must leave it exactly at mid, with no further movement in the 60 frames
        // since.
        EXPECT_EQ(o->transform().localPosition().x, c.completions ? 10.0f : mid);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(tweens.kill(o, true), 0);  // nothing left to end
    }
}

TEST_F(TweenSystemTest, ControlFromInsideCallbacksIsSafe) {
    // The first to finish stops the others of the object and starts a new one on it; another
    // one completes everything from its start callback. None may be stepped after it ended.
    SceneObject* other = world.createObject("Other");
    int stepsAfterKill = 0;
    bool killed = false;
    tweens.moveLocal(*object, {1.0f, 0.0f, 0.0f}, 0.25f).onComplete([&] {
        // The kill has to come before the new scale is created, because that scale has the same
        // target and would be ended along with the rest.
        tweens.kill(object);
        killed = true;
        tweens.scale(*object, 3.0f, 0.25f).onComplete([&] { journal.push_back("chained"); });
    });
    // killed adds 1 once it is set, so any setter call after the kill raises the counter. These
    // tweens last 1 s and are still running when the move ends at 0.25 s.
    for (int i = 0; i < 20; ++i)
        tweens.to<float>(object, [] { return 0.0f; }, [&](const float&) { stepsAfterKill += killed; }, 1.0f, 1.0f);
    // complete(other) also reaches the move whose start callback is running. It happens just after
    // 0.1 s, well before the chained scale ends at about 0.5 s, which fixes the order expected in
    // the journal.
    tweens.moveLocal(*other, {1.0f, 0.0f, 0.0f}, 1.0f).setDelay(0.1f).onStart([&] { tweens.complete(other); });
    tweens.scale(*other, 2.0f, 1.0f).onComplete([&] { journal.push_back("other completed"); });

    frames(120);
    EXPECT_EQ(stepsAfterKill, 0);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(3.0f));
    EXPECT_EQ(other->transform().localPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(other->transform().localScale(), glm::vec3(2.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"other completed", "chained"}));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenSystemTest, TweensDieSilentlyWithTheirTarget) {
    // The callbacks read their target: under ASan any call after it is gone is an error.
    SceneObject* doomed = world.createObject("Doomed");
    Tint* tint = object->addComponent<Tint>();
    int calls = 0;
    // The pointer is captured by value, while calls is captured by reference and outlives the
    // tweens' target.
    tweens.move(*doomed, {5.0f, 0.0f, 0.0f}, 1.0f).onComplete([&, doomed] { calls += static_cast<int>(doomed->name().size()); });
    tweens.scale(*doomed, 2.0f, 1.0f).setDelay(0.5f).onStart([&, doomed] { calls += static_cast<int>(doomed->name().size()); });
    tweens.sequence(doomed).appendInterval(0.5f).appendCallback([&, doomed] { calls += static_cast<int>(doomed->name().size()); });
    TweenHandle fade = tweens.fade(
        tint, [tint] { return tint->color; }, [tint](const glm::vec4& c) { tint->color = c; }, 0.0f, 1.0f);

    // 10 frames come before any of the callbacks is due: the earliest would be those at 0.5 s, or
    // 30 frames.
    frames(10);
    world.destroy(doomed);
    world.destroy(tint);
    frames(1);  // both are deleted at the end of this frame
    EXPECT_FALSE(tweens.isTweening(doomed));
    EXPECT_FALSE(fade.isActive());
    // Long enough for the last tween to have ended, had it lived: 0.5 s of delay and 1 s of
    // scaling are 90 frames.
    frames(90);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_EQ(object->transform().position(), glm::vec3(0.0f));  // the survivor is untouched
}

TEST_F(TweenSystemTest, FromValueAndRelativeEnd) {
    tweens.moveLocal(*object, {4.0f, 0.0f, 0.0f}, 1.0f).setFrom({2.0f, 0.0f, 0.0f}).setDelay(1.0f);
    EXPECT_EQ(object->transform().localPosition().x, 2.0f);  // held through the delay
    // 60 frames of delay and 30 of movement, half of the way from 2 to 4.
    frames(90);
    EXPECT_NEAR(object->transform().localPosition().x, 3.0f, 1e-3f);

    SceneObject* o = world.createObject("Relative");
    o->transform().setLocalScale(glm::vec3(2.0f));
    tweens.scale(*o, {1.0f, -1.0f, 0.5f}, 0.5f).setRelative();
    frames(30);
    // Each component is added to the start value of 2: 2 + 1, 2 - 1 and 2 + 0.5.
    EXPECT_EQ(o->transform().localScale(), glm::vec3(3.0f, 1.0f, 2.5f));
}

TEST_F(TweenSystemTest, EulerTweenTurnsBeyond360) {
    // 0 to 720 about Y must turn twice: add up the signed turn of every frame.
    tweens.rotateLocalEuler(*object, {0.0f, 720.0f, 0.0f}, 1.0f);
    // The final pose cannot prove the two turns, since 720 degrees looks the same as 0, so the
    // turn is summed along the way.
    float turned = 0.0f;
    glm::vec3 last = object->transform().forward();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const glm::vec3 f = object->transform().forward();
        // The Y part of the cross product gives the sign and the dot product the cosine. An even
        // turn is 720 / 60 = 12 degrees a frame, far below the 180 at which the direction would
        // become ambiguous.
        turned += glm::degrees(std::atan2(glm::cross(last, f).y, glm::dot(last, f)));
        last = f;
        if (i == 14) {
            EXPECT_TRUE(near(f, {0.0f, 0.0f, -1.0f}, 1e-2f));  // a quarter: 180 degrees
        }
    }
    EXPECT_NEAR(turned, 720.0f, 0.1f);
    EXPECT_TRUE(near(last, {0.0f, 0.0f, 1.0f}));
}

TEST_F(TweenSystemTest, QuaternionTweenTakesTheShortestWay) {
    // From 0 to 270 degrees about Y is a quarter turn backwards.
    tweens.rotate(*object, eulerToQuat({0.0f, 270.0f, 0.0f}), 1.0f);
    frames(30);
    const glm::vec3 f = object->transform().forward();
    // The yaw is measured from +Z towards +X. Halfway along the short way it is -45; the long way
    // round would give 135.
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), -45.0f, 0.1f);
    frames(30);
    EXPECT_TRUE(near(object->transform().forward(), {-1.0f, 0.0f, 0.0f}));
}

TEST_F(TweenSystemTest, FadeAndAnchoredPositionGoThroughTheirAccessors) {
    Tint* tint = object->addComponent<Tint>();
    glm::vec2 anchored{0.0f, 0.0f};
    tweens.fade(tint, [tint] { return tint->color; }, [tint](const glm::vec4& c) { tint->color = c; }, 0.0f, 0.5f);
    // The animated value is a local variable here, so it can only change through the two functions
    // passed in.
    tweens.anchorPosition(object, [&] { return anchored; }, [&](const glm::vec2& p) { anchored = p; },
                          {0.0f, 8.0f}, 0.5f);
    frames(15);
    // 15 of 30 frames take alpha halfway from 1 to 0.
    EXPECT_NEAR(tint->color.a, 0.5f, 1e-3f);
    EXPECT_EQ(glm::vec3(tint->color), glm::vec3(1.0f, 0.5f, 0.25f));  // fade leaves the colour alone
    frames(15);
    EXPECT_EQ(tint->color.a, 0.0f);
    EXPECT_EQ(anchored, glm::vec2(0.0f, 8.0f));
}

TEST_F(TweenSystemTest, GroupsById) {
    SceneObject* a = world.createObject("A");
    tweens.moveLocal(*a, {1.0f, 0.0f, 0.0f}, 1.0f).setId(7);
    tweens.scale(*a, 2.0f, 1.0f).setId(7);
    tweens.scale(*object, 2.0f, 1.0f).setId(8);
    // The count covers both tweens with id 7 although they animate different properties; the one
    // with id 8 must go on running.
    EXPECT_EQ(tweens.completeById(7), 2);
    EXPECT_EQ(a->transform().localPosition().x, 1.0f);
    EXPECT_TRUE(tweens.isTweening(object));
}
