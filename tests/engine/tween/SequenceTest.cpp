/*
 * Checks how a sequence places tweens, intervals and callbacks on one timeline and drives them as
 * a single tween. The tests build a sequence, step whole frames and read the object's transform,
 * callback counters or the fixture's journal, which records the order of events. They also cover
 * what the sequence does to its children when it is killed or looped, and which tweens it refuses
 * to take in.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "TweenFixture.h"
#include "engine/runtime/Log.h"

using namespace engine;
using tweentest::TweenFixture;

namespace {
using SequenceTest = TweenFixture;
}

TEST_F(SequenceTest, InsertsAtATimeAndAppendsAfterTheEnd) {
    Sequence& s = tweens.sequence(object);
    s.append(tweens.moveLocal(*object, {2.0f, 0.0f, 0.0f}, 1.0f).onComplete([&] { journal.push_back("move 1 done"); }))
        .append(tweens.moveLocal(*object, {2.0f, 0.0f, 4.0f}, 1.0f).onStart([&] { journal.push_back("move 2 starts"); }))
        .insert(0.5f, tweens.scale(*object, 3.0f, 1.0f))
        .appendInterval(0.5f)
        .appendCallback([&] { journal.push_back("callback"); })
        .onComplete([&] { journal.push_back("sequence done"); });
    // Two moves of 1 s and an interval of 0.5 s make 2.5. The scale runs from 0.5 to 1.5, inside
    // that span, so it adds nothing.
    EXPECT_DOUBLE_EQ(s.timelineEnd(), 2.5);
    EXPECT_EQ(tweens.activeCount(), 1u);  // the children belong to the sequence now

    auto pos = [&] { return object->transform().localPosition(); };
    frames(30);
    EXPECT_NEAR(pos().x, 1.0f, 1e-3f);
    EXPECT_NEAR(object->transform().localScale().x, 1.0f, 1e-3f);  // inserted at 0.5: just starting
    frames(30);
    EXPECT_NEAR(pos().x, 2.0f, 1e-3f);
    // At 1.0 s the scale is halfway through its own second, so it is halfway from 1 to 3.
    EXPECT_NEAR(object->transform().localScale().x, 2.0f, 1e-3f);
    frames(30);
    // The second move went on from where the first ended.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(pos(), glm::vec3(2.0f, 0.0f, 2.0f), 1e-3f)));
    EXPECT_EQ(object->transform().localScale(), glm::vec3(3.0f));
    // 90 + 59 = 149 frames, one short of the 150 that make 2.5 s. Both moves are over, but the
    // callback at the very end must still be waiting.
    frames(59);
    EXPECT_EQ(journal, (std::vector<std::string>{"move 1 done", "move 2 starts"}));
    EXPECT_TRUE(tweens.isTweening(object));
    frames(1);
    EXPECT_EQ(pos(), glm::vec3(2.0f, 0.0f, 4.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"move 1 done", "move 2 starts", "callback", "sequence done"}));
    EXPECT_FALSE(tweens.isTweening(object));
}

TEST_F(SequenceTest, KillingTheSequenceKillsItsChildren) {
    int callbacks = 0;
    Sequence& s = tweens.sequence();
    // The handle is kept so that the child's state can be checked after the sequence has been
    // killed.
    TweenHandle child = tweens.moveLocal(*object, {1.0f, 0.0f, 0.0f}, 1.0f).onComplete([&] { ++callbacks; });
    s.append(*child.get()).appendCallback([&] { ++callbacks; }).onComplete([&] { ++callbacks; });
    TweenHandle handle = s;
    frames(30);
    const glm::vec3 mid = object->transform().localPosition();
    handle.kill();
    frames(60);
    EXPECT_EQ(object->transform().localPosition(), mid);
    // The counter is shared by the child's completion, the appended callback and the sequence's
    // completion, so zero shows that none of them ran.
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(child.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(SequenceTest, LoopsReplayOrMirrorTheTimeline) {
    struct Case {
        const char* name;
        LoopType type;
        float xInSecondPass;  // at 3/4 of the whole
        float endX;
        int callbacks;  // the appended callback runs on forward passes only
    };
    const Case cases[] = {
        {"restart", LoopType::Restart, 0.5f, 1.0f, 2},
        {"yoyo", LoopType::Yoyo, 0.5f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = world.createObject(c.name);
        int callbacks = 0;
        tweens.sequence(o)
            .append(tweens.moveLocal(*o, {1.0f, 0.0f, 0.0f}, 0.5f))
            .appendCallback([&] { ++callbacks; })
            .setLoops(2, c.type);
        frames(45);
        // 45 of 60 frames is halfway through the second pass. Going forward gives 0.5 and going
        // back gives 1 - 0.5 = 0.5, so only the end value and the callback count tell the two loop
        // types apart.
        EXPECT_NEAR(o->transform().localPosition().x, c.xInSecondPass, 1e-3f);
        frames(15);
        EXPECT_EQ(o->transform().localPosition().x, c.endX);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_FALSE(tweens.isTweening(o));
    }
}

TEST_F(SequenceTest, RefusesTweensItCannotOwn) {
    LogCapture log;
    Sequence& started = tweens.sequence();
    started.appendInterval(1.0f);
    // This frame starts the sequence, which is what makes the append below come too late.
    frames(1);
    ValueTween<glm::vec3>& late = tweens.moveLocal(*object, {1.0f, 0.0f, 0.0f}, 0.5f);
    started.append(late);  // too late: it keeps playing on its own
    Sequence& outer = tweens.sequence();
    Sequence& inner = tweens.sequence();
    outer.append(inner);
    inner.append(outer);  // would own itself
    SceneObject* spinner = world.createObject("Spinner");
    inner.append(tweens.rotateLocalEuler(*spinner, {0.0f, 360.0f, 0.0f}, 0.5f).setLoops(-1));
    // One message for each refusal: the late append, the cycle and the child with a loop count of
    // -1.
    EXPECT_EQ(log.count("[Tween]"), 3);
    EXPECT_EQ(started.childCount(), 0u);
    EXPECT_EQ(inner.childCount(), 0u);
    // 30 frames are the whole 0.5 s of the refused move, which must reach its end without an
    // owner.
    frames(30);
    EXPECT_EQ(object->transform().localPosition().x, 1.0f);
}
