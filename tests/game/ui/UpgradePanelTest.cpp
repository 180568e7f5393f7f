// Upgrade panels: the price table, the live button and one purchase per visit.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "game/core/Channel.h"
#include "game/progression/Upgrades.h"
#include "game/ui/GoldPanel.h"
#include "game/ui/UiScene.h"
#include "game/ui/UpgradePanel.h"
#include "support/TempFolder.h"

namespace {

using game::Unit;
using game::UpgradePanel;

TEST(UpgradePanel, CostTable) {
    const int32_t costs[] = {50, 150, 300, 500, 650, 900, 1100, 1300, 1550, 1800};
    for (int level = 1; level <= 10; ++level) EXPECT_EQ(UpgradePanel::Cost(level), costs[level - 1]) << "level " << level;
    // Stored levels are not validated; a price must still come out sane.
    EXPECT_EQ(UpgradePanel::Cost(0), 0);
    // The messages point to a logarithm of level + 1: level 0 gives ln 1 = 0 and a price of 0,
    // while -1 gives minus infinity and anything lower has no real result. Converting such a value
    // to an integer is undefined in C++, so these levels must come out as the largest price
    // instead.
    EXPECT_EQ(UpgradePanel::Cost(-1), INT32_MAX) << "ln 0";
    EXPECT_EQ(UpgradePanel::Cost(-5), INT32_MAX) << "ln of a negative";
    EXPECT_EQ(UpgradePanel::Cost(INT32_MAX), INT32_MAX) << "past the purse's range";
}

// A panel for the soldier at stored level 1 with a chosen purse. The store is filled before Setup
// reads the level from it, and the idle frames let the panel and its button start before a test
// uses them.
struct PanelRig {
    explicit PanelRig(int32_t gold) {
        s.me->AddGold(gold - s.me->gold(), {});
        store = s.player.kingdom->object().addComponent<game::Upgrades>();
        store->Set(Unit::Type::Soldier, 1);
        s.me->upgrades = store;
        engine::RectTransform* r = s.rect("Panel", nullptr, {0, 0}, {900, 150});
        panel = r->object().addComponent<UpgradePanel>();
        panel->levelLabel = s.rect("Level", &r->object(), {0, 0}, {300, 50})->object().addComponent<engine::CanvasText>();
        panel->header = s.rect("Header", &r->object(), {0, 50}, {300, 50})->object().addComponent<engine::CanvasText>();
        panel->button = s.button("Buy", {300, 0}, {200, 100}, &r->object());
        panel->Setup(Unit::Type::Soldier, store->operator[](Unit::Type::Soldier));
        s.idle(10);
    }
    uitest::UiScene s;
    game::Upgrades* store;
    UpgradePanel* panel;
};

TEST(UpgradePanel, BuyingAtLevelOneSpendsFiftyAndAllowsNoSecondPurchaseThisVisit) {
    PanelRig rig(50);
    EXPECT_EQ(rig.panel->header->text, "Soldier");
    EXPECT_EQ(rig.panel->levelLabel->text, "Level 1");
    EXPECT_EQ(rig.panel->button->text(), "50");
    ASSERT_TRUE(rig.panel->button->enabled());
    rig.panel->OnButtonPress();
    EXPECT_EQ(rig.s.me->gold(), 0);
    EXPECT_EQ(rig.panel->levelLabel->text, "Level 2");
    EXPECT_EQ(rig.panel->button->text(), "150");
    EXPECT_EQ((*rig.store)[Unit::Type::Soldier], 2);
    // The fallback passed to getInt is 1, so a missing key cannot be mistaken for the stored level
    // 2.
    EXPECT_EQ(engine::KeyValueStore::global().getInt(rig.store->Key(Unit::Type::Soldier), 1), 2) << "kept at once";

    // 1000 gold covers the next price of 150, so only the rule of one purchase per visit can keep
    // the button off.
    rig.s.me->AddGold(1000, {});
    EXPECT_FALSE(rig.panel->button->enabled()) << "one purchase per visit";
    rig.panel->OnButtonPress();  // even if something calls it anyway
    EXPECT_EQ(rig.s.me->gold(), 1000);
    EXPECT_EQ((*rig.store)[Unit::Type::Soldier], 2);
}

// What another reader of the save file sees: committed rows only.
struct SavedRows {
    // The members are static because look is subscribed as a plain function and has no object to
    // keep its state in.
    static inline std::filesystem::path file;
    static inline std::vector<std::pair<bool, bool>> seen;  // (gold stored, level stored) at each look
    // Opens its own read-only connection for each look, so rows of a transaction still open on the
    // game's connection stay invisible. A file or table that cannot be read counts as a key not
    // stored.
    static bool has(const char* key) {
        sqlite3* db = nullptr;
        bool found = false;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM kv WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
                found = sqlite3_step(s) == SQLITE_ROW;
            }
            sqlite3_finalize(s);
        }
        // SQLite usually hands out a connection even when opening fails, so it is closed on both
        // paths.
        sqlite3_close_v2(db);
        return found;
    }
    static inline std::string goldKey, levelKey;
    static void look(engine::Component*) { seen.emplace_back(has(goldKey.c_str()), has(levelKey.c_str())); }
};

TEST(UpgradePanel, APurchaseLandsInTheSaveWholeOrNotAtAll) {
    PanelRig rig(50);
    testsupport::TempFolder temp;
    // The rig is built before the switch, so its setup leaves no rows in the new file. The mere
    // presence of a key therefore proves that the purchase wrote it.
    engine::KeyValueStore::openGlobal(temp.path());  // a fresh file: neither key is stored yet
    SavedRows::file = temp / engine::KeyValueStore::fileName;
    SavedRows::goldKey = rig.s.me->goldKey();
    SavedRows::levelKey = rig.store->Key(Unit::Type::Soldier);
    SavedRows::seen.clear();
    // "Me.Gold" is broadcast mid-purchase, between spending and upgrading: a process killed
    // there leaves on disk what another reader sees there.
    game::Channel::Subscribe("Me.Gold", game::Response::Of(&SavedRows::look));
    rig.panel->OnButtonPress();
    game::Channel::Unsubscribe("Me.Gold", game::Response::Of(&SavedRows::look));
    SavedRows::look(nullptr);
    // One look during the purchase and one after it are the least that can prove anything; without
    // the broadcast only the last look would exist, and the loop below would pass without testing
    // the middle.
    ASSERT_GE(SavedRows::seen.size(), 2u);
    for (const auto& [gold, level] : SavedRows::seen) EXPECT_EQ(gold, level) << "spent gold without the upgrade, or the reverse";
    EXPECT_TRUE(SavedRows::seen.back().first) << "the purchase is stored once done";
    engine::KeyValueStore::openGlobalInMemory();
}

TEST(UpgradePanel, TheButtonWakesWhenThePurseReachesThePrice) {
    // One coin short of 150, the price at level 2, so that adding a single coin reaches it
    // exactly.
    PanelRig rig(149);
    rig.panel->level = 2;
    rig.panel->Refresh();
    EXPECT_FALSE(rig.panel->button->enabled());
    rig.panel->OnButtonPress();  // too little gold: nothing changes but the refresh
    EXPECT_EQ(rig.s.me->gold(), 149);
    EXPECT_EQ(rig.panel->level, 2);
    // No Refresh is called here: the button has to wake from the purse's broadcast alone.
    rig.s.me->AddGold(1, {});  // "Me.Gold"
    EXPECT_TRUE(rig.panel->button->enabled());
}

TEST(UpgradePanel, ATapOnTheLiveButtonBuysThroughTheButton) {
    PanelRig rig(60);
    rig.panel->button->OnButtonPress.bindings.push_back({rig.panel, "OnButtonPress"});
    rig.s.idle(10);  // the button's own hit box (it started after the panel)
    // The hit box is measured from the middle of the canvas and touches from the corner of the
    // 1080 x 1920 screen, so half the screen is added.
    const glm::vec2 at = rig.panel->button->hitBox.center() + glm::vec2(540, 960);
    rig.s.touch(uitest::UiScene::Touch::Down, at);
    rig.s.touch(uitest::UiScene::Touch::Up, at);
    EXPECT_EQ(rig.s.me->gold(), 10);
    EXPECT_TRUE(rig.panel->pressed);
}

TEST(GoldPanel, TheCounterClosesAQuarterPlusOneAndLandsExactly) {
    uitest::UiScene s;
    s.me->AddGold(50, {});  // 100 in the purse
    engine::RectTransform* r = s.rect("Gold", nullptr, {-100, 800}, {300, 100});
    auto* counter = r->object().addComponent<game::GoldPanel>();
    counter->goldLabel = r->object().addComponent<engine::CanvasText>();
    s.idle(1);
    EXPECT_EQ(counter->goldLabel->text, "100");
    s.me->AddGold(100, {});
    std::vector<std::string> shown;
    for (int i = 0; i < 11; ++i) {
        s.idle(1);
        shown.push_back(counter->goldLabel->text);
    }
    // Each frame closes a quarter of the gap, rounded, plus one. From 100 to 200 the gap is 100,
    // so 25 + 1 gives 126; then 74 / 4 = 18.5 rounds to the even 18, plus 1 gives 145; then 55 / 4
    // rounds to 14, plus 1 gives 160. At 196 the gap of 4 is closed in one go, and the eleventh
    // frame shows the counter staying at 200.
    EXPECT_EQ(shown, (std::vector<std::string>{"126", "145", "160", "171", "179", "185", "190", "193", "196", "200", "200"}));
    EXPECT_EQ(r->anchoredPosition, glm::vec2(-100, 800)) << "at rest once caught up";

    // Downhill the same way, and thousands get their separator.
    const struct {
        // The last case spans the whole 32-bit range: its gap of 4294967295 does not fit an
        // int32_t, so the step has to be computed in a wider type. A quarter rounds to 1073741824,
        // and with the one added the result is -1073741823.
        int32_t from, to, next;
    } steps[] = {{200, 100, 174}, {104, 100, 100}, {0, 12000, 3001}, {INT32_MIN, INT32_MAX, -1073741823}};
    for (const auto& c : steps) EXPECT_EQ(game::GoldPanel::Step(c.from, c.to), c.next) << c.from << " -> " << c.to;
    s.me->AddGold(12000 - s.me->gold(), {});
    // Each frame leaves less than three quarters of the gap, so the 11800 from 200 to 12000 is
    // closed within about 28 frames and 40 leave room.
    for (int i = 0; i < 40; ++i) s.idle(1);
    EXPECT_EQ(counter->goldLabel->text, "12,000");
}

} // namespace

TEST(UpgradePanelGain, SaysWhatTheNextLevelGives) {
    struct Case {
        game::Unit::Type type;
        int32_t level;
        const char* text;
    };
    // The gain is relative to the current level, so equal steps shrink as percentages: the
    // soldier's 11% at level 1 is down to 6% at level 8. The king's line fits the factors of the
    // avatar test: 1.04 / 1.02 is about 1.02 and 1.025 / 1.0125 about 1.012, shown as 2% and 1%.
    const Case cases[] = {
        {game::Unit::Type::Soldier, 1, "+11% power & health"},
        {game::Unit::Type::Soldier, 8, "+6% power & health"},
        {game::Unit::Type::King, 1, "+2% health, +1% speed"},
        {game::Unit::Type::Tower, 1, "+14% health, +8% shots"},
        {game::Unit::Type::Tower, 0, "+17% health, +8% shots"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::UpgradePanel::Gain(c.type, c.level), c.text) << int(c.type) << " at " << c.level;
}
