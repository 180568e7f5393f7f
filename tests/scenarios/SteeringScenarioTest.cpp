// The player's king steered as a player would, on level 1: a short drag of a finger, the
// arrow keys or WASD of a desktop.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "engine/input/InputState.h"
#include "engine/physics/RigidBody.h"
#include "scenarios/ScenarioRun.h"

namespace {

using Key = engine::InputState::Key;

// The king's ground speed over its mover's limit now, and its heading.
struct Motion {
    float share = 0.0f;
    glm::vec2 heading{0.0f};
};

Motion motionOf(const game::Kingdom* k) {
    const game::Player* p = k->king->player.get();
    const glm::vec3 v = p->body()->velocity();
    const glm::vec2 h(v.x, v.z);
    Motion m;
    m.share = glm::length(h) / p->maxSpeed();
    if (glm::length(h) > 1e-4f) m.heading = glm::normalize(h);
    return m;
}

std::string startThen(const std::string& steps) {
    return std::string(R"({"steps": [{"start": true}, {"wait": 0.5}, )") + steps + "]}";
}

TEST(SteeringScenario, AShortDragMeansFullSpeedInItsDirection) {
    // About a thumb's width (180 px of the 1080 px wide screen), quick or slow.
    struct Case {
        glm::vec2 drag;
        float seconds;
    };
    const Case cases[] = {{{0, 180}, 0.15f}, {{180, 0}, 0.15f}, {{-127, -127}, 0.15f}, {{0, -180}, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y << " in " << c.seconds << " s");
        std::ostringstream s;
        s << R"({"touch": "down", "at": [540, 900]}, {"touch": "move", "to": [)" << 540 + c.drag.x << ", " << 900 + c.drag.y
          << R"(], "seconds": )" << c.seconds << R"(}, {"wait": 3})";
        scenario::ScenarioRun run;
        ASSERT_TRUE(run.boot(1, startThen(s.str())));
        ASSERT_TRUE(run.run(0.6f + c.seconds + 0.4f));
        const Motion m = motionOf(run.me);
        EXPECT_GT(m.share, 0.98f) << "the finger rests: the king runs at its limit";
        EXPECT_GT(glm::dot(m.heading, glm::normalize(c.drag)), 0.99f) << "screen up is world +Z";
    }
}

TEST(SteeringScenario, ArrowKeysAndWasdSteerAtFullSpeed) {
    struct Case {
        Key a, b;
        glm::vec2 heading;
    };
    const Case cases[] = {{Key::Up, Key::Up, {0, 1}}, {Key::A, Key::A, {-1, 0}}, {Key::Right, Key::S, {0.7071f, -0.7071f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        scenario::ScenarioRun run;
        ASSERT_TRUE(run.boot(1, startThen(R"({"wait": 5})")));
        ASSERT_TRUE(run.run(0.6f));
        engine::InputState::global().key(c.a, true);
        engine::InputState::global().key(c.b, true);
        ASSERT_TRUE(run.run(0.5f));
        const Motion m = motionOf(run.me);
        EXPECT_GT(m.share, 0.98f);
        EXPECT_GT(glm::dot(m.heading, c.heading), 0.99f);
        engine::InputState::global().key(c.a, false);
        engine::InputState::global().key(c.b, false);
        ASSERT_TRUE(run.run(0.5f));
        EXPECT_LT(motionOf(run.me).share, 0.05f) << "keys up: the king stops";
    }
}

} // namespace
