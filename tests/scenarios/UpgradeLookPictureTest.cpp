// What upgrades look like, drawn offscreen: each upgrade panel of the start screen shows its
// avatar in the player's colour, and soldiers of higher levels stand visibly bigger and
// better armed. With CROWNLAND_PICTURES set, the pictures are written there.
#ifdef CROWNLAND_HAS_GL

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas/CanvasView.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/PngWriter.h"
#include "engine/runtime/World.h"
#include "engine/render/gl/OffscreenTarget.h"
#include "game/flow/Level.h"
#include "game/progression/Me.h"
#include "game/progression/Upgrades.h"
#include "game/sim/SimDriver.h"
#include "game/ui/UI.h"
#include "game/ui/UpgradePanel.h"
#include "game/units/Avatar.h"
#include "game/units/AvatarManager.h"
#include "game/geometry/Territory.h"
#include "game/units/King.h"
#include "game/units/Kingdom.h"
#include "game/units/Leveler.h"
#include "game/units/Soldier.h"
#include "game/units/Spawner.h"
#include "game/units/UnitManager.h"
#include "support/TempFolder.h"

namespace {

// Judges the start screen and the soldiers by their pixels. Both tests boot a real game on a
// throwaway profile, run frames until things have settled and draw one full picture. They then
// hide one object at a time, draw again and count the pixels that differ, which gives the area
// that object covers. The comparison works only if nothing else changes between the two drawings,
// so no simulation frame runs in between and the hidden object is switched on again before the
// next one is measured.
class UpgradeLooks : public rendertest::OffscreenTest {
protected:
    static constexpr int W = 540, H = 960;
    void SetUp() override { openWindow(W, H); }
    // Flips y, since callers count rows from the top: y 0 reads the last row of the buffer, so (0,
    // 0) starts at byte 959 * 540 * 4 = 2071440. The pointer leads into the vector and is good
    // only while that lives.
    const uint8_t* at(const std::vector<uint8_t>& rgba, int x, int y) const {
        return &rgba[(size_t(H - 1 - y) * W + size_t(x)) * 4];
    }
    void keep(const std::string& name, const std::vector<uint8_t>& picture) {
        if (const char* dir = std::getenv("CROWNLAND_PICTURES"))
            engine::writePng((std::filesystem::path(dir) / name).string(), W, H, picture);
    }
    std::unique_ptr<game::SimDriver> boot(int level = 1) {
        game::SimOptions o;
        o.level = level;
        o.profile = (tmp.path() / "profile").string();
        o.assets = std::filesystem::path(CROWNLAND_SOURCE_DIR) / "assets";
        auto sim = std::make_unique<game::SimDriver>(o);
        EXPECT_EQ(sim->boot(), 0) << sim->error();
        // Waits at most 60 frames for both the level and the player to exist, and stops as soon as
        // they do. The checks are EXPECT because ASSERT cannot be used in a function that returns
        // a value.
        for (int i = 0; i < 60 && !(game::Level::current() && game::Me::me()); ++i) EXPECT_TRUE(sim->frame());
        return sim;
    }
    // Blue must beat red by more than 40 but green by only more than 10, so lighter, greenish
    // blues still count. (60, 110, 125) passes; a grey of (120, 120, 120) does not.
    static bool blueish(const uint8_t* p) { return p[2] > p[0] + 40 && p[2] > p[1] + 10; }
    // Belongs to the fixture, so the profile folder outlasts the driver, which is local to the
    // test body.
    testsupport::TempFolder tmp;
};

TEST_F(UpgradeLooks, EachUpgradePanelShowsItsAvatarInThePlayersColour) {
    auto sim = boot();
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(sim->frame());  // the avatars pop and settle
    engine::World& world = sim->world();
    const std::vector<uint8_t> picture = draw(world);
    keep("upgrade panels.png", picture);

    auto panels = world.findComponents<game::UpgradePanel>();
    ASSERT_EQ(panels.size(), 3u);
    std::vector<game::Unit::Type> shown;
    for (game::UpgradePanel* panel : panels) {
        SCOPED_TRACE(game::Upgrades::TypeName(panel->type));
        ASSERT_TRUE(panel->avatars);
        game::Avatar* avatar = panel->avatars->selected.get();
        ASSERT_TRUE(avatar);
        shown.push_back(avatar->type);
        EXPECT_EQ(avatar->type, panel->type);
        // A panel at level 1 has to show the avatar as it looks at level 2.
        EXPECT_EQ(avatar->GetLeveler()->level, panel->level + 1) << "the look of the level on offer";
        // Soldier, king and tower avatars all hang on the panel, so the selected one must also be
        // the only one active.
        int live = 0;
        for (game::Avatar* a : {panel->avatars->soldier.get(), panel->avatars->king.get(), panel->avatars->tower.get()})
            live += a->object().activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(live, 1);

        // The avatar's parent is the stage of exactly one canvas view. Finding that view tells
        // where in the picture this avatar's window lies.
        const engine::Transform* stage = avatar->object().transform().parent();
        auto view = world.findComponents<engine::CanvasView>(
            [&](const engine::CanvasView& v) { return v.stage && &v.stage->transform() == stage; });
        ASSERT_EQ(view.size(), 1u);
        glm::vec2 min, max;
        ASSERT_TRUE(view[0]->placement({float(W), float(H)}, engine::Camera::main(world), min, max));
        // The avatar covers a good part of its window, much of it in the player's blue.
        avatar->object().setActive(false);
        const std::vector<uint8_t> bare = draw(world);
        avatar->object().setActive(true);
        int covered = 0, blue = 0, pixels = 0;
        // Stays a pixel or more inside the window so that its border is not measured.
        for (int y = int(min.y) + 1; y < int(max.y) - 1; ++y)
            for (int x = int(min.x) + 1; x < int(max.x) - 1; ++x) {
                ++pixels;
                const uint8_t *p = at(picture, x, y), *q = at(bare, x, y);
                // Colour differences adding up to less than 30 count as unchanged: 10 + 10 + 9 is
                // skipped, 10 + 10 + 10 is covered.
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 30) continue;
                ++covered;
                blue += blueish(p) ? 1 : 0;
            }
        // In a window of 12000 pixels the avatar must change more than 1000, and with 1000 covered
        // more than 125 must be blue.
        EXPECT_GT(covered, pixels / 12) << covered << " of " << pixels;
        EXPECT_GT(blue, covered / 8) << blue << " of " << covered;
    }
    // Sorting makes the order in which the panels were found irrelevant. The expected list
    // therefore has to follow the order of the enum values.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<game::Unit::Type>{game::Unit::Type::Soldier, game::Unit::Type::King, game::Unit::Type::Tower}));
    sim->finish();
}

TEST_F(UpgradeLooks, SoldiersOfLevelsOneFiveAndFifteenStandSideBySide) {
    auto sim = boot();
    engine::World& world = sim->world();
    game::Kingdom* me = game::Me::me()->kingdom.get();
    game::Spawner& spawner = *me->territory->spawner;
    const int levels[] = {1, 5, 15};
    const glm::vec3 home = me->king->position() + glm::vec3(0, 0, -1);
    for (int i = 0; i < 3; ++i) {
        // The level is set before spawning and held for 15 frames, because the next round changes
        // it for the whole kingdom.
        me->upgrades->Set(game::Unit::Type::Soldier, levels[i]);
        spawner.Spawn({home + glm::vec3(float(i - 1) * 1.1f, 0, 0)});
        for (int f = 0; f < 15; ++f) ASSERT_TRUE(sim->frame());  // set up at this level
    }
    for (int f = 0; f < 150; ++f) ASSERT_TRUE(sim->frame());  // grown in
    std::vector<game::Soldier*> soldiers;
    for (const auto& u : *me->units)
        if (auto* s = dynamic_cast<game::Soldier*>(u.get())) soldiers.push_back(s);
    // Exactly three also means that no soldier was there beforehand and none was lost while
    // growing, so each index below matches one entry of levels.
    ASSERT_EQ(soldiers.size(), 3u);
    std::sort(soldiers.begin(), soldiers.end(),
              [](game::Soldier* a, game::Soldier* b) { return a->GetLeveler()->level < b->GetLeveler()->level; });
    // Stood still in a row up in the sky, facing the camera, with the interface away.
    const glm::vec3 row(0, 40, 0);
    if (game::UI* ui = game::UI::appearance()) ui->object().setActive(false);
    for (int i = 0; i < 3; ++i) {
        game::Soldier* s = soldiers[size_t(i)];
        EXPECT_EQ(s->GetLeveler()->level, levels[i]);
        // Behaviour, navigation and physics are all stopped, or the frame run before drawing could
        // move the soldier out of its pose.
        s->setEnabled(false);
        if (s->agent) s->agent->setEnabled(false);
        if (s->body) s->body->setPinned(true);
        s->transform().setPosition(row + glm::vec3(float(i - 1) * 0.8f, 0, 0));
        s->transform().setRotation(glm::angleAxis(glm::radians(-55.0f), glm::vec3(0, 1, 0)));
    }
    engine::Camera* camera = engine::Camera::main(world);
    ASSERT_TRUE(camera);
    // Freed from its parent, the camera keeps the place given here instead of following whatever
    // carried it.
    camera->transform().setParent(nullptr, true);
    camera->transform().setPosition(row + glm::vec3(0, 1.1f, 3.4f));
    // From 1.1 up and 3.4 back, this direction meets the row 0.35 above its base, at the middle
    // soldier.
    camera->transform().setRotation(engine::lookRotation(glm::vec3(0, -0.75f, -3.4f)));
    ASSERT_TRUE(sim->frame());
    const std::vector<uint8_t> picture = draw(world);
    keep("soldiers 1 5 15.png", picture);

    // Each soldier's footprint in the picture (what changes when it is hidden) grows with
    // its level.
    std::vector<int> area;
    // Each soldier returns before the next is hidden, so every second picture lacks just one of
    // them.
    for (game::Soldier* s : soldiers) {
        s->object().setActive(false);
        const std::vector<uint8_t> without = draw(world);
        s->object().setActive(true);
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t *p = at(picture, x, y), *q = at(without, x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
            }
        area.push_back(n);
    }
    EXPECT_GT(area[0], 200) << "the level 1 soldier is hardly drawn";
    // Each step must add more than a tenth: 1000 pixels at level 1 call for over 1100 at level 5.
    // Multiplying first matters, as 11 / 10 alone is 1 in integers.
    EXPECT_GT(area[1], area[0] * 11 / 10) << area[0] << " " << area[1];
    EXPECT_GT(area[2], area[1] * 11 / 10) << area[1] << " " << area[2];
    sim->finish();
}

} // namespace

#endif
