// In-game indicators: ranking rows, health bar sizes, the area bar's thresholds, the guide.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/Loader.h"
#include "game/ui/AreaIndicator.h"
#include "game/ui/Guide.h"
#include "game/ui/HealthBar.h"
#include "game/ui/Ranking.h"
#include "game/ui/RankingElement.h"
#include "game/ui/UiScene.h"

namespace {

using kingtest::rect;

// Builds a two-kingdom scene with an empty list and a row template, then runs one frame so that
// the ranking has made and sorted its rows before a test looks at them. The pointers below belong
// to the scene's world and are valid only while the rig lives.
struct RankingRig {
    // The rival holds 100 square units against the player's 16: it ranks first once sorted.
    RankingRig() : s(rect(5, -2, 15, 8)) {
        engine::SceneObject* row = s.world.createTemplate("Row");
        auto* element = row->addComponent<game::RankingElement>();
        row->addComponent<engine::RectTransform>()->sizeDelta = {300, 60};
        // The part's name decides which of the row's three text fields it fills; anything but Rank
        // and Name goes to the score.
        for (const char* part : {"Rank", "Name", "Score"}) {
            engine::SceneObject* o = s.world.createObject(part, row);
            o->addComponent<engine::RectTransform>();
            auto* text = o->addComponent<engine::CanvasText>();
            (std::string(part) == "Rank" ? element->rank : std::string(part) == "Name" ? element->label : element->score) = text;
        }
        list = s.rect("Ranking", nullptr, {0, 0}, {300, 300});
        ranking = list->object().addComponent<game::Ranking>();
        ranking->rankElement = row;
        s.idle(1);
    }
    // Finds a row by its kingdom and not by its position, so it still works after the rows change
    // places. Returns null if the kingdom has no row.
    game::RankingElement* rowOf(const kingtest::Side& side) const {
        for (const auto& e : ranking->rankings)
            if (e->kingdom.get() == side.kingdom) return e.get();
        return nullptr;
    }
    // Reads the rows in the child order of the list, so it tests the order on screen and the
    // written number together. A first row numbered "1." for Rival gives "1.Rival".
    std::vector<std::string> ranks() const {
        std::vector<std::string> out;
        for (const engine::Transform* t : list->transform().children())
            out.push_back(t->object().getComponent<game::RankingElement>()->rank->text + t->object().getComponent<game::RankingElement>()->kingdom->object().name());
        return out;
    }
    uitest::UiScene s;
    engine::RectTransform* list;
    game::Ranking* ranking;
};

TEST(Ranking, RowsAreSortedByShareAndADestroyedKingdomKeepsItsNumber) {
    RankingRig rig;
    ASSERT_EQ(rig.ranking->rankings.size(), 2u);
    // Made in registry order, sorted in the same first frame (the lock starts off).
    EXPECT_EQ(rig.ranks(), (std::vector<std::string>{"1.Rival", "2.Player"}));
    game::RankingElement* rival = rig.rowOf(rig.s.rival);
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->label->text, rig.s.rival.kingdom->Name());
    // Shares are rounded to the nearest whole percent: 102 / 3600 is 2.83% and shows as 3%, while
    // 16.32 / 3600 is 0.45% and shows as 0%.
    EXPECT_EQ(rival->score->text, "3%") << "100 x 1.02 of 3600";
    EXPECT_EQ(rig.rowOf(rig.s.player)->score->text, "0%") << "16 x 1.02 of 3600";

    rig.s.player.land->UpdateBounds(rect(-2, -2, 20, 20));  // 484: the player leads
    // Eight frames are 0.13 s, inside the 0.25 s lock, so the old order must still stand. The next
    // eight bring it to 0.27 s and the new order appears.
    rig.s.idle(8);
    EXPECT_EQ(rig.ranks(), (std::vector<std::string>{"1.Rival", "2.Player"})) << "rewritten at most every 0.25 s";
    rig.s.idle(8);
    EXPECT_EQ(rig.ranks(), (std::vector<std::string>{"1.Player", "2.Rival"}));
    // Back to 4 x 4 = 16 against 100, and 16 frames are enough for one more rewrite.
    rig.s.player.land->UpdateBounds(rect(-2, -2, 2, 2));
    rig.s.idle(16);
    EXPECT_EQ(rig.ranks(), (std::vector<std::string>{"1.Rival", "2.Player"}));

    rig.s.rival.kingdom->Destroy();
    // 20 frames are 0.33 s, just past the 0.3 s fold.
    rig.s.idle(20);
    EXPECT_FALSE(rival->enabled());
    EXPECT_FLOAT_EQ(rival->transform().localScale().y, 0.0f) << "folded in 0.3 s";
    EXPECT_EQ(rig.ranks(), (std::vector<std::string>{"1.Rival", "2.Player"})) << "the folded row still takes its number";
}

TEST(RankingElement, AShareIsClampedToOneAndZero) {
    RankingRig rig;
    game::RankingElement* player = rig.rowOf(rig.s.player);
    // 59.5 x 60 = 3570, and with the factor 1.02 that is 3641.4 of 3600, a raw share of about
    // 1.01.
    rig.s.player.land->UpdateBounds(rect(-30, -30, 29.5f, 30));  // 3570 x 1.02 > 3600
    // Percentage follows the new bounds at once, with no frame between; the score text needs the
    // 16 frames below to pass the rewrite lock.
    EXPECT_FLOAT_EQ(player->Percentage(), 1.0f);
    rig.s.idle(16);
    EXPECT_EQ(player->score->text, "100%");
    rig.s.neutral.land->UpdateBounds();
    EXPECT_FLOAT_EQ(player->Percentage(), 0.0f) << "no island: no share rather than a division by zero";
}

TEST(HealthBar, SizesGrowWithTheLogarithmOfTheMaximumHealth) {
    const struct {
        // Width runs from 0.5 at health 1 to 2.0 at e^6, in step with the logarithm: for 3 it is
        // 0.5 + 1.5 x ln 3 / 6 = 0.7747. Above e^6 it stays at 2.0, as the row for 1000 shows.
        // Height is width x 0.2083 throughout. Zero and negative health, which have no logarithm,
        // give an empty size.
        float maxHealth, width, height;
    } cases[] = {{1.0f, 0.5f, 0.1042f}, {3.0f, 0.7747f, 0.1614f}, {std::exp(6.0f), 2.0f, 0.4167f}, {1000.0f, 2.0f, 0.4167f},
                 {0.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        const glm::vec2 size = game::HealthBar::SizeFor(c.maxHealth);
        EXPECT_NEAR(size.x, c.width, 1e-4f) << c.maxHealth;
        EXPECT_NEAR(size.y, c.height, 1e-4f) << c.maxHealth;
    }
}

TEST(HealthBar, FollowsItsUnitAndShowsOnlyWhilePlaying) {
    uitest::UiScene s;
    s.player.king->maxHealth = 1.0f;
    s.player.king->_health = 1.0f;
    game::HealthBar* bar = nullptr;
    engine::SceneObject* barObject = nullptr;
    {
    engine::World::BuildScope build(s.world);
    engine::SceneObject* holder = s.world.createObject("Bar Canvas");
    holder->addComponent<engine::Canvas>()->worldSpace = true;
    holder->addComponent<engine::RectTransform>();
    barObject = s.world.createObject("Bar", holder);
    barObject->addComponent<engine::RectTransform>();
    bar = barObject->addComponent<game::HealthBar>();
    bar->unit = s.player.king;
    bar->fill = s.world.createObject("Fill", barObject)->addComponent<engine::CanvasImage>();
    }
    s.idle(1);
    EXPECT_EQ(barObject->getComponent<engine::RectTransform>()->sizeDelta.x, 0.5f);
    // 403.43 is e^6 to two decimals, so the width lands on its upper limit of 2.0.
    s.player.king->maxHealth = 403.43f;
    // Resizes within the call, so the new width can be checked without running a frame.
    bar->Refresh();
    EXPECT_NEAR(barObject->getComponent<engine::RectTransform>()->sizeDelta.x, 2.0f, 1e-4f);
    s.player.king->_health = 100.0f;
    s.idle(1);
    EXPECT_NEAR(bar->fill->fillAmount, 100.0f / 403.43f, 1e-5f);

    // A bar placed inside a unit without a unit of its own shows the unit above it.
    engine::SceneObject* overRival = s.world.createObject("Rival Bar", &s.rival.king->object());
    overRival->addComponent<engine::RectTransform>();
    auto* rivalBar = overRival->addComponent<game::HealthBar>();
    s.idle(1);
    EXPECT_EQ(rivalBar->unit.get(), s.rival.king);

    s.play();
    EXPECT_TRUE(barObject->activeSelf());
    // Finishing the level hides the bar within the call; no frame runs before the check.
    s.level->Finish();
    EXPECT_FALSE(barObject->activeSelf());
}

// One row of the threshold table: the level number, the two areas as put into the indicator, and
// the level state expected one frame later.
struct AreaCase {
    int level;
    float blue, red;
    const char* outcome;  // "playing", "won", "lost"
};

TEST(AreaIndicator, ThresholdsOnLevelsOneAndTen) {
    // The level is decided by the lead, blue minus red over their sum, once it reaches 1 - diff.
    // On level 1 that is 0.45: 725 against 275 gives exactly 0.45 and wins, 724 against 276 gives
    // 0.448 and plays on. On level 10 it is 0.9, which 95 against 5 just reaches. The same limits
    // with the sign turned round lose. In the last two rows one side has no area yet, and nothing
    // is decided.
    const AreaCase cases[] = {
        {1, 276, 724, "playing"}, {1, 275, 725, "lost"},   {1, 725, 275, "won"},  {1, 724, 276, "playing"},
        {10, 5, 95, "lost"},      {10, 51, 949, "playing"}, {10, 95, 5, "won"},   {14, 95, 5, "won"},
        {1, 0, 10, "playing"},    {1, 10, 0, "playing"},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " blue " + std::to_string(c.blue) + " red " + std::to_string(c.red));
        // A won or lost level cannot serve the next row, so each row gets its own scene.
        uitest::UiScene s;
        {
            engine::World::BuildScope build(s.world);
            auto* loader = s.world.createObject("Loader")->addComponent<game::Loader>();
            loader->setEnabled(false);  // keeps the open scene, as level N
            loader->levelNumber = c.level;
        }
        ASSERT_EQ(game::Loader::Level(), c.level);
        s.play();
        engine::RectTransform* bar = s.rect("Area", nullptr, {0, 0}, {800, 40});
        auto* area = bar->object().addComponent<game::AreaIndicator>();
        area->blue = s.world.createObject("Blue", &bar->object())->addComponent<engine::CanvasImage>();
        area->fail = s.rect("Fail", &bar->object(), {0, 0}, {4, 40})->object().addComponent<engine::CanvasImage>();
        area->blueArea = c.blue;
        area->redArea = c.red;
        s.idle(1);
        EXPECT_EQ(game::AreaIndicator::main(), area);
        // diff falls from 0.55 on level 1 to 0.1 on level 10 and stays there, as the level 14 row
        // checks.
        EXPECT_FLOAT_EQ(area->diff, c.level == 1 ? 0.55f : 0.1f);
        // The mark moves by a quarter of the 800 wide bar times diff, plus 15: 0.55 gives 125 and
        // 0.1 gives 35.
        EXPECT_FLOAT_EQ(area->fail->rectTransform()->anchoredPosition.x, area->diff * 800 * 0.25f + 15);
        // Lost is what remains when the level is neither playing nor finished.
        const std::string got = s.level->isPlaying() ? "playing" : s.level->isFinished() ? "won" : "lost";
        EXPECT_EQ(got, c.outcome);
    }
}

TEST(Guide, GoesOnceThePlayersLandPassesFifteenHundredthsOfTheIsland) {
    uitest::UiScene s;
    engine::SceneObject* hint = s.world.createObject("Guide");
    hint->addComponent<game::Guide>();
    s.idle(1);
    // The guide must outlast a share of exactly 0.15; only more than that removes it.
    s.player.land->UpdateBounds(rect(-15, -15, 3, 15));  // 540 of 3600: exactly 0.15
    s.idle(1);
    EXPECT_NE(s.world.find("Guide"), nullptr);
    s.rival.land->UpdateBounds(rect(5, -20, 30, 30));  // someone else's land counts for nothing
    s.idle(1);
    EXPECT_NE(s.world.find("Guide"), nullptr);
    // 19 x 30 = 570 of 3600 is 0.158, the first step past the limit.
    s.player.land->UpdateBounds(rect(-15, -15, 4, 15));
    s.idle(1);
    EXPECT_EQ(s.world.find("Guide"), nullptr);
}

} // namespace
