// The avatars of an upgrade panel: one shown at a time by type, dressed as the level on offer,
// stabbing at each refresh; the king's avatar brings the player's king to its level and no
// further, however often the panel refreshes.
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "game/control/Player.h"
#include "game/progression/Upgrades.h"
#include "game/ui/UiScene.h"
#include "game/ui/UpgradePanel.h"
#include "game/units/Avatar.h"
#include "game/units/AvatarManager.h"
#include "game/units/KingLeveler.h"
#include "game/units/SoldierLeveler.h"
#include "game/units/TowerLeveler.h"

namespace {

using game::Avatar;
using game::Unit;

struct AvatarRig {
    explicit AvatarRig(int32_t gold) {
        // AddGold takes a difference, so subtracting the present purse leaves exactly the
        // requested amount: from 50, a request for 0 adds -50.
        s.me->AddGold(gold - s.me->gold(), {});
        engine::World::BuildScope build(s.world);
        store = s.player.kingdom->object().addComponent<game::Upgrades>();
        store->types = {Unit::Type::Soldier, Unit::Type::King, Unit::Type::Tower};
        s.me->upgrades = store;
        s.player.kingdom->upgrades = store;
        s.player.king->object().addComponent<game::KingLeveler>();
        engine::RectTransform* r = s.rect("Panel", nullptr, {0, 0}, {900, 150});
        panel = r->object().addComponent<game::UpgradePanel>();
        panel->button = s.button("Buy", {300, 0}, {200, 100}, &r->object());
        manager = r->object().addComponent<game::AvatarManager>();
        engine::SceneObject* stage = s.world.createObject("Stage", &r->object());
        manager->soldier = avatar<game::SoldierLeveler>(stage, "Soldier Avatar", Unit::Type::Soldier);
        manager->king = avatar<game::KingLeveler>(stage, "King Avatar", Unit::Type::King);
        manager->tower = avatar<game::TowerLeveler>(stage, "Tower Avatar", Unit::Type::Tower);
        panel->avatars = manager;
    }
    // Builds one avatar on the stage: the leveler type varies per unit, and isAvatar tells it
    // apart from the leveler of a unit in play, such as the one put on the player's king above.
    template <class L> Avatar* avatar(engine::SceneObject* stage, const std::string& name, Unit::Type type) {
        engine::SceneObject* o = s.world.createObject(name, stage);
        auto* a = o->addComponent<Avatar>();
        a->type = type;
        a->animator = o->addComponent<engine::Animator>();
        o->addComponent<L>()->isAvatar = true;
        return a;
    }
    // Opens the panel on one type. The order matters: a frame runs first so that the store holds
    // its levels, then the king is set up, and only then does the panel read the stored level and
    // pick its avatar.
    void start(Unit::Type t) {
        s.idle(1);  // the store and the king are set up
        s.player.king->Setup(s.player.kingdom);
        panel->Setup(t, (*store)[t]);
    }
    uitest::UiScene s;
    game::Upgrades* store = nullptr;
    game::UpgradePanel* panel = nullptr;
    game::AvatarManager* manager = nullptr;
};

TEST(UpgradeAvatars, TheManagerShowsOneAvatarByTypeAndKeepsItForTypesWithoutOne) {
    AvatarRig rig(0);
    rig.s.idle(1);
    for (Avatar* a : {rig.manager->soldier.get(), rig.manager->king.get(), rig.manager->tower.get()})
        EXPECT_FALSE(a->object().activeSelf()) << "hidden until a panel picks one";
    // Castle and Other have no avatar, so the one before them must stay. Castle comes once after
    // Soldier and once after Tower, which rules out a fixed fallback avatar.
    const struct {
        Unit::Type set;
        Avatar* shown;
    } steps[] = {{Unit::Type::Soldier, rig.manager->soldier.get()}, {Unit::Type::Castle, rig.manager->soldier.get()},
                 {Unit::Type::King, rig.manager->king.get()},       {Unit::Type::Other, rig.manager->king.get()},
                 {Unit::Type::Tower, rig.manager->tower.get()},     {Unit::Type::Castle, rig.manager->tower.get()}};
    for (const auto& step : steps) {
        SCOPED_TRACE(game::Upgrades::TypeName(step.set));
        rig.manager->type(step.set);
        // The manager reports the type it was given even when the avatar shown belongs to an
        // earlier type.
        EXPECT_EQ(rig.manager->type(), step.set);
        EXPECT_EQ(rig.manager->selected.get(), step.shown);
        for (Avatar* a : {rig.manager->soldier.get(), rig.manager->king.get(), rig.manager->tower.get()})
            EXPECT_EQ(a->object().activeSelf(), a == step.shown);
        EXPECT_EQ(step.shown->kingdom.get(), rig.s.player.kingdom) << "in the player's colours";
    }
}

TEST(UpgradeAvatars, TheAvatarWearsTheLevelOnOfferAndStabsAtEachRefresh) {
    AvatarRig rig(50);
    rig.start(Unit::Type::Soldier);
    Avatar* soldier = rig.manager->soldier.get();
    ASSERT_EQ(rig.manager->selected.get(), soldier);
    EXPECT_EQ(soldier->GetLeveler()->level, 2) << "level 1 bought up to 2";
    EXPECT_TRUE(soldier->animator->isTriggerSet("Stab"));
    // Clearing the trigger means the check after the purchase can only pass if the purchase's own
    // refresh sets it again.
    soldier->animator->resetTrigger("Stab");
    rig.panel->OnButtonPress();
    EXPECT_EQ((*rig.store)[Unit::Type::Soldier], 2);
    // Before the purchase the avatar wore level 2 as the offer above the owned level 1. Now 2 is
    // owned and, with no second purchase this visit, the avatar does not move on to 3.
    EXPECT_EQ(soldier->GetLeveler()->level, 2) << "bought: the look of the level now owned";
    EXPECT_TRUE(soldier->animator->isTriggerSet("Stab"));
}

TEST(UpgradeAvatars, TheKingsAvatarLevelsThePlayersKingByTheLevelAlone) {
    AvatarRig rig(50);
    game::King* king = rig.s.player.king;
    // Read before start(), because setting up the king and the panel already applies level 1 and
    // the factors below are relative to the bare values.
    const float speed = king->player->maximumSpeed, health = king->maxHealth;
    rig.start(Unit::Type::King);
    // The king's own setup and each refresh adjust it again; its level 1 is applied once.
    for (int i = 0; i < 3; ++i) rig.panel->Refresh();
    EXPECT_NEAR(king->player->maximumSpeed, speed * 1.0125f, 1e-4f);
    EXPECT_NEAR(king->maxHealth, health * 1.02f, 1e-4f);
    rig.panel->OnButtonPress();  // level 2, at once in play
    rig.panel->Refresh();
    // The bonus grows in a straight line from the base value: two steps of 0.0125 give 1.025 for
    // speed and two of 0.02 give 1.04 for health. Applying the level on top of the previous result
    // would give 1.02 * 1.02 = 1.0404, and more with each refresh.
    EXPECT_NEAR(king->player->maximumSpeed, speed * 1.025f, 1e-4f);
    EXPECT_NEAR(king->maxHealth, health * 1.04f, 1e-4f);
    // Raising the maximum also leaves the king at full health.
    EXPECT_FLOAT_EQ(king->health(), king->maxHealth);
}

} // namespace
