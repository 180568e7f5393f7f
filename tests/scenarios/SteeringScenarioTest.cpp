// The player's king steered as a player would, on level 1: a short drag of a finger, the
// arrow keys or WASD of a desktop; far out at sea a pointer shows the way home.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <glm/geometric.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/input/InputState.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/ui/HomePointer.h"
#include "game/ui/UI.h"
#include "scenarios/ScenarioRun.h"

namespace {

using Key = engine::InputState::Key;

// The king's ground speed over its mover's limit now, and its heading.
struct Motion {
    // A fraction: 0 when standing, 1 at the limit.
    float share = 0.0f;
    glm::vec2 heading{0.0f};
};

// Reads the body's velocity and not the input, so it measures what the king really does. Height is
// dropped and world x and z become x and y, the axes in which the tests give their drags and
// headings. The king and its player must still exist.
Motion motionOf(const game::Kingdom* k) {
    const game::Player* p = k->king->player.get();
    const glm::vec3 v = p->body()->velocity();
    const glm::vec2 h(v.x, v.z);
    Motion m;
    m.share = glm::length(h) / p->maxSpeed();
    // Normalizing a zero vector would divide by zero. A standing king keeps the zero heading,
    // whose dot product with any direction is 0 and so fails the direction checks.
    if (glm::length(h) > 1e-4f) m.heading = glm::normalize(h);
    return m;
}

// `steps` is one or more JSON objects separated by commas, with no comma at the end. They begin
// about 0.5 s into the run, which is why callers run 0.6 s to get past the opening.
std::string startThen(const std::string& steps) {
    return std::string(R"({"steps": [{"start": true}, {"wait": 0.5}, )") + steps + "]}";
}

TEST(SteeringScenario, AShortDragMeansFullSpeedInItsDirection) {
    // About a thumb's width (180 px of the 1080 px wide screen), quick or slow.
    struct Case {
        glm::vec2 drag;
        float seconds;
    };
    // The diagonal is as long as the others: 127 both ways gives about 179.6 px.
    const Case cases[] = {{{0, 180}, 0.15f}, {{180, 0}, 0.15f}, {{-127, -127}, 0.15f}, {{0, -180}, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y << " in " << c.seconds << " s");
        std::ostringstream s;
        s << R"({"touch": "down", "at": [540, 900]}, {"touch": "move", "to": [)" << 540 + c.drag.x << ", " << 900 + c.drag.y
          << R"(], "seconds": )" << c.seconds << R"(}, {"wait": 3})";
        scenario::ScenarioRun run;
        ASSERT_TRUE(run.boot(1, startThen(s.str())));
        // For a 0.15 s drag this is 1.0 s in all: the drag ends near 0.65 s and the finger then
        // rests for about 0.35 s. No step lifts it, and the closing wait outlasts the measurement.
        ASSERT_TRUE(run.run(0.6f + c.seconds + 0.25f));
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
    // A single-key case names its key twice. The last one mixes an arrow with a letter, and its
    // heading is the unit diagonal, as 0.7071 is 1 over the square root of 2.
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
        // The input state is global and outlives the run, so a key left down would steer the next
        // case as well.
        engine::InputState::global().key(c.a, false);
        engine::InputState::global().key(c.b, false);
        ASSERT_TRUE(run.run(0.5f));
        EXPECT_LT(motionOf(run.me).share, 0.05f) << "keys up: the king stops";
    }
}

} // namespace

namespace {

TEST(SteeringScenario, FarOutAtSeaAPointerShowsTheWayHome) {
    scenario::ScenarioRun run;
    // Out to sea to the south-east for a long way.
    ASSERT_TRUE(run.boot(1, startThen(R"({"steer": [0.6, -0.8], "seconds": 14}, {"wait": 5})")));
    // Half a second of steering has passed by now, too little to leave home behind. The badge must
    // already exist, only inactive.
    ASSERT_TRUE(run.run(1.0f));
    engine::SceneObject* badge = run.world().find(game::UI::appearance()->object().name() + "/Home Pointer/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->activeSelf()) << "home is in view";
    // That makes 14 s, still inside the steering, which lasts from about 0.5 s to 14.5 s.
    ASSERT_TRUE(run.run(13.0f));
    ASSERT_TRUE(run.me->king);
    ASSERT_GT(glm::length(glm::vec2(run.me->king->position().x, run.me->king->position().z)), 25.0f) << "the king is far out";
    ASSERT_TRUE(badge->activeSelf()) << "home is off the screen";
    // The badge sits on the side towards home: up and to the left of the screen's middle.
    const glm::vec2 at = badge->getComponent<engine::RectTransform>()->anchoredPosition;
    const glm::vec2 middle = game::UI::appearance()->getComponent<engine::Canvas>()->size() * 0.5f;
    EXPECT_LT(at.x, middle.x);
    EXPECT_GT(at.y, middle.y);
    const std::string arrow = run.world().find(game::UI::appearance()->object().name() + "/Home Pointer/Badge/Arrow")
                                  ->getComponent<engine::CanvasText>()->text;
    // Up-left, up and left are all accepted, since the exact angle depends on where the king ends
    // up.
    EXPECT_TRUE(arrow == "\u2196" || arrow == "\u2191" || arrow == "\u2190") << arrow;
}

TEST(HomePointer, EdgePointsAndArrows) {
    glm::vec2 out;
    EXPECT_FALSE(game::HomePointer::EdgePoint({500, 900, 10}, {1080, 1920}, 100, out)) << "in view";
    // The target is 5000 px right of the middle at the same height, so the point stops 100 px
    // inside the right edge: 1080 - 100 = 980, with y still 960.
    ASSERT_TRUE(game::HomePointer::EdgePoint({540 + 5000, 960, 10}, {1080, 1920}, 100, out));
    EXPECT_NEAR(out.x, 980, 1e-3f);
    EXPECT_NEAR(out.y, 960, 1e-3f);
    // A negative depth means behind the camera, where the projection is flipped: 100 px above the
    // middle turns into straight down, ending at the lower margin, y = 100.
    ASSERT_TRUE(game::HomePointer::EdgePoint({540, 960 + 100, -10}, {1080, 1920}, 100, out)) << "behind: mirrored";
    EXPECT_NEAR(out.y, 100, 1e-3f);
    struct Case {
        glm::vec2 d;
        const char* arrow;
    };
    // Slanted directions take the nearest arrow: (-1, 0.1) is about 6 degrees off left and stays
    // left, while (1, -0.9) is 42 degrees below right and becomes the diagonal.
    for (const Case& c : {Case{{1, 0}, "\u2192"}, Case{{1, 1}, "\u2197"}, Case{{0, 1}, "\u2191"}, Case{{-1, 0.1f}, "\u2190"},
                          Case{{-1, -1}, "\u2199"}, Case{{0.1f, -1}, "\u2193"}, Case{{1, -0.9f}, "\u2198"}})
        EXPECT_STREQ(game::HomePointer::ArrowFor(c.d), c.arrow) << c.d.x << "," << c.d.y;
}

} // namespace

TEST(SteeringScenario, TheFingerTestPlayerWalksLoopsThatWinLand) {
    testsupport::TempFolder tmp;
    game::SimOptions o;
    o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
    o.level = 1;
    o.seed = 3;
    o.autoplay = o.finger = true;
    o.profile = (tmp / "profile").string();
    // Declared after the folder, the driver is destroyed before it, so its profile path stays
    // valid for its whole life.
    game::SimDriver sim(o);
    ASSERT_EQ(sim.boot(), 0) << sim.error();
    // At most 25 s of play at 60 frames a second, 1500 frames, and fewer once the level is
    // decided.
    for (int i = 0; i < 25 * 60 && !sim.decided(); ++i) ASSERT_TRUE(sim.frame()) << sim.error();
    ASSERT_NE(game::Me::me(), nullptr);
    EXPECT_GT(game::Me::me()->stats.area, 2.0f) << "its loops closed into land";
    EXPECT_EQ(sim.stuckKings(), 0);
}
