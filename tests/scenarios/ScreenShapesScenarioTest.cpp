// The interface on a tall phone, the reference phone and a wide desktop window: on the start
// screen the controls, the texts and the player's king and castle keep clear of each other,
// and, with GL, pictures of the start, play, pause, victory and defeat screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"
#include "game/ui/PauseScreen.h"
#include "game/ui/UI.h"
#include "game/units/Castle.h"
#include "game/units/Kingdoms.h"
#include "scenarios/ScenarioRun.h"

#ifdef CROWNLAND_HAS_GL
#include "engine/render/gl/WorldSnapshot.h"
#endif

namespace {

struct Shape {
    int width, height;
    const char* name;
};
constexpr Shape kShapes[] = {{1080, 1920, "1080x1920"}, {1200, 675, "1200x675"}, {450, 975, "450x975"}};

bool overlap(const engine::CanvasRect& a, const engine::CanvasRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// Boots level 1 on a screen of the shape's size, up to its start screen.
bool bootOn(scenario::ScenarioRun& run, const Shape& s, const std::string& steps) {
    if (!run.boot(1, R"({"steps": [)" + steps + "]}")) return false;
    engine::InputState::global().setScreenSize(s.width, s.height);
    // The level in place again, laid out for this screen from its first frame.
    game::Level::current()->Reload();
    // The old level reads as gone once destroyed, even where the new one takes its address.
    const engine::Ref<game::Level> first = game::Level::current();
    if (!run.runUntil([&first] {
            return !first && game::Level::current() && game::UI::appearance() && game::Me::me() && game::Me::me()->kingdom;
        })) {
        ADD_FAILURE() << "the level did not come up again: " << run.sim->error();
        return false;
    }
    run.me = game::Me::me()->kingdom.get();
    return true;
}

// The canvas rectangle of the interface object at `path` under the root.
engine::CanvasRect rectOf(const engine::World& world, const std::string& path) {
    engine::SceneObject* o = world.find(game::UI::appearance()->object().name() + "/" + path);
    if (!o) ADD_FAILURE() << "no " << path;
    const engine::RectTransform* r = o ? o->getComponent<engine::RectTransform>() : nullptr;
    return r ? r->canvasRect() : engine::CanvasRect{};
}

} // namespace

TEST(ScreenShapes, TheStartScreenKeepsItsPartsAndTheKingClearOfEachOther) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        scenario::ScenarioRun run;
        ASSERT_TRUE(bootOn(run, s, R"({"wait": 30})"));
        ASSERT_TRUE(run.run(0.3f));
        const char* parts[] = {"Level Label", "Gold", "Ranking", "Start Screen/Hint", "Start Screen/Hint/Header", "Start Screen/Upgrades", "Start Screen/Start Button"};
        const engine::Canvas* canvas = game::UI::appearance()->getComponent<engine::Canvas>();
        const glm::vec2 size = canvas->size();
        std::vector<engine::CanvasRect> rects;
        for (const char* p : parts) {
            const engine::CanvasRect r = rectOf(run.world(), p);
            EXPECT_GE(r.min.x, 0.0f) << p;
            EXPECT_GE(r.min.y, 0.0f) << p;
            EXPECT_LE(r.max().x, size.x) << p;
            EXPECT_LE(r.max().y, size.y) << p;
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(overlap(rects[i], rects[j])) << parts[i] << " and " << parts[j];

        // The player's king and castle, and the rival's castle, are on screen and under no part.
        const engine::Camera* camera = engine::Camera::main(run.world());
        ASSERT_NE(camera, nullptr);
        const float factor = canvas->scaleFactor();
        std::vector<std::pair<std::string, glm::vec3>> seen = {{"king", run.me->king->position()},
                                                               {"castle", run.me->capital->transform().position()}};
        for (const auto& k : game::Kingdoms::All())
            if (k && k.get() != run.me && k->capital) seen.emplace_back("rival castle", k->capital->transform().position());
        for (const auto& [what, at] : seen) {
            const glm::vec3 p = camera->worldToScreenPoint(at, s.width, s.height);
            const glm::vec2 c = glm::vec2(p) / factor;
            EXPECT_TRUE(p.z > 0.0f && c.x > 0.0f && c.y > 0.0f && c.x < size.x && c.y < size.y) << what << " on screen";
            for (size_t i = 0; i < rects.size(); ++i) EXPECT_FALSE(rects[i].contains(c)) << what << " under " << parts[i];
        }
        // Not behind its own castle: nearer the camera, or well to the side of it.
        const glm::vec3 king = camera->worldToScreenPoint(run.me->king->position(), s.width, s.height);
        const glm::vec3 castle = camera->worldToScreenPoint(run.me->capital->transform().position(), s.width, s.height);
        EXPECT_TRUE(king.z < castle.z || glm::length(glm::vec2(king - castle)) > 0.04f * float(s.height)) << "the king stands clear of its castle";
    }
}

#ifdef CROWNLAND_HAS_GL
// Pictures go to $CROWNLAND_PICTURES when set (to look at them), else to the test's folder.
TEST(ScreenShapes, PicturesOfEveryScreenOnEveryShape) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        for (bool win : {true, false}) {
            scenario::ScenarioRun run;
            const std::filesystem::path dir = std::getenv("CROWNLAND_PICTURES") ? std::filesystem::path(std::getenv("CROWNLAND_PICTURES")) : run.tmp.path();
            ASSERT_TRUE(bootOn(run, s, R"({"wait": 0.2}, {"start": true}, {"wait": 30})"));
            std::string error;
            auto take = [&](const std::string& screen) {
                const std::string file = (dir / (screen + "-" + s.name + ".png")).string();
                return engine::renderWorldToPng(run.world(), s.width, s.height, file, &error);
            };
            ASSERT_TRUE(run.run(0.1f));
            if (win && !take("start")) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
            ASSERT_TRUE(run.runUntil([] { return game::Level::current()->isPlaying(); }, 120));
            ASSERT_TRUE(run.run(2.0f));
            if (win) {
                ASSERT_TRUE(take("play")) << error;
                game::PauseScreen* pause = run.world().findComponent<game::PauseScreen>();
                ASSERT_NE(pause, nullptr);
                pause->Pause();
                ASSERT_TRUE(run.run(0.1f));
                ASSERT_TRUE(take("pause")) << error;
                pause->Resume();
                for (const auto& k : game::Kingdoms::All())
                    if (k && k.get() != run.me) k->Destroy();
            } else {
                run.me->king->Destroy();
            }
            ASSERT_TRUE(run.run(3.2f));
            ASSERT_TRUE(take(win ? "victory" : "defeat")) << error;
        }
    }
}
#endif
