// The machine icon: its lock by room, its menu's opening and closing, its feature badge and
// jackpots, and the quest flag's hand-over of the location.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/AchievementsLayer.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "lobby/LobbyFixture.h"
#include "state/MachineStats.h"

namespace lobbytest {
namespace {

// Builds single icons without a lobby, so that a test can set the record, create an icon and drive
// its menu by stepping the harness. The quest flag test opens a real lobby as well.
class CharacterTest : public LobbyTest {
protected:
    // An icon on a plain layer of a running scene (no lobby).
    Character* iconOn(int world, int row, bool unlocked) {
        // The record is filled in before the icon is created, because the world and the unlocked
        // row are part of what the tests vary.
        record.worldMode = world;
        record.locationUnlocked[row] = unlocked;
        // The scene is made on the first call and kept, so the table tests can put several icons
        // on one running layer.
        if (!layer) {
            engine::Scene* scene = engine::Scene::create();
            layer = engine::Layer::create();
            scene->addChild(layer);
            harness.runScene(scene);
        }
        Character* icon = Character::createCharacter(unlocked ? kCharacterUnlocked : kCharacterLocked, row,
                                                     locationTable[row].unlockLevel);
        icon->setPosition(engine::Vec2(480, 300));
        layer->addChild(icon);
        return icon;
    }
    // Counts direct children showing the frame fire_1.png at this moment. A child that is not a
    // sprite adds 0.
    static int firesOn(const Character* icon) {
        int n = 0;
        for (engine::Node* child : icon->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            n += sprite && sprite->getSpriteFrameName() == "fire_1.png";
        }
        return n;
    }
    static int menusOn(const Character* icon) {
        int n = 0;
        for (engine::Node* child : icon->getChildren()) n += dynamic_cast<engine::Menu*>(child) != nullptr;
        return n;
    }

    engine::Layer* layer = nullptr;
};

TEST_F(CharacterTest, TheLockDependsOnTheRoom) {
    // A null pad marks the open location, where neither pad nor label may exist. The VIP row is
    // locked too but expects no unlock item, so being locked does not by itself imply one.
    const struct {
        const char* what;
        int world, row;
        bool unlocked;
        const char* pad;
        const char* text;
        bool unlockItem;
    } cases[] = {
        {"the VIP room: a gem and the tier", 3, 15, false, "vip_benefits/gems_light/4.png", "MUST BE PLATINUM TO UNLOCK",
         false},
        {"the high-roller room", 4, 21, false, "hr/hr_level_pad.png", "LOCKED", true},
        {"an ordinary world: the level", 1, 7, false, "hr/hr_level_pad.png", "LEVEL 40", true},
        {"an open location", 1, 7, true, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Character* icon = iconOn(c.world, c.row, c.unlocked);
        EXPECT_EQ(icon->getKind(), c.row);
        if (!c.pad) {
            EXPECT_EQ(icon->lockPad, nullptr);
            EXPECT_EQ(icon->lockLabel, nullptr);
        } else {
            ASSERT_NE(icon->lockPad, nullptr);
            EXPECT_EQ(icon->lockPad->getTexture()->getPath(), c.pad);
            EXPECT_EQ(icon->lockLabel->getString(), c.text);
        }
        EXPECT_EQ(icon->unlockItem != nullptr, c.unlockItem);
        if (icon->unlockItem) {
            // The unlock item exists from creation but stays disabled until setActive opens the
            // icon.
            EXPECT_FALSE(icon->unlockItem->isEnabled());
            EXPECT_EQ(icon->unlockItem->getTag(), c.row);
            icon->setActive();
            EXPECT_TRUE(icon->unlockItem->isEnabled());
        }
        // Unlocking takes the whole lock away, the VIP room's text beside the pad too.
        icon->setStatus(kCharacterUnlocked);
        EXPECT_EQ(icon->getStatus(), kCharacterUnlocked);
        EXPECT_EQ(icon->lockPad, nullptr);
        EXPECT_EQ(icon->lockLabel, nullptr);
        EXPECT_EQ(icon->unlockItem, nullptr);
        // Null member pointers would not reveal a text left on the icon, so the children
        // themselves are searched for labels.
        for (engine::Node* child : icon->getChildren()) EXPECT_EQ(dynamic_cast<engine::Label*>(child), nullptr);
    }
}

TEST_F(CharacterTest, ALockedIconOpensItsBannerButNeitherPlayItemNorFire) {
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        Character* icon = iconOn(1, 7, unlocked);
        icon->setActive();
        ASSERT_NE(icon->playItem, nullptr);
        ASSERT_NE(icon->snake, nullptr);
        // The play item is created for a locked icon as well and is merely hidden, so code that
        // finds playItem set cannot take the icon for unlocked.
        EXPECT_EQ(icon->playItem->isVisible(), unlocked);
        EXPECT_EQ(icon->playItem->getTag(), 7);
        EXPECT_EQ(firesOn(icon), unlocked ? 2 : 0);
        harness.stepSeconds(1.0);
        EXPECT_EQ(icon->menu->getLocalZOrder(), 1);

        // Closed: the play item, the banner and the fire go; opened again, one of each comes back.
        icon->setInActive();
        // The close is animated and removes its nodes some time after setInActive returns, so the
        // pointers are checked after a second of frames.
        harness.stepSeconds(1.0);
        EXPECT_EQ(icon->playItem, nullptr);
        EXPECT_EQ(icon->snake, nullptr);
        EXPECT_EQ(icon->valueLabel, nullptr);
        EXPECT_EQ(firesOn(icon), 0);
        icon->setActive();
        // A fire left over from the first opening would make this 4 instead of 2.
        EXPECT_EQ(firesOn(icon), unlocked ? 2 : 0);
    }
}

TEST_F(CharacterTest, OpeningTwiceOpensOnceAndClosingAClosedIconOnlySwitchesItsUnlockItem) {
    Character* icon = iconOn(1, 7, false);
    icon->setActive();
    icon->setActive();
    // A second opening that built its menu again would give 3.
    EXPECT_EQ(menusOn(icon), 2);  // the unlock item's and the play item's
    EXPECT_TRUE(icon->menuShown);
    icon->setInActive();
    harness.stepSeconds(1.0);
    // The play item's menu is gone and the unlock item's remains, since that one belongs to the
    // lock and not to the opening.
    EXPECT_EQ(menusOn(icon), 1);
    icon->setActive();
    harness.stepSeconds(1.0);
    icon->setInActive();
    harness.stepSeconds(1.0);
    // The icon is already closed here. The call may disable the unlock item but must not start
    // another close, hence no running actions at the end.
    icon->setInActive();
    EXPECT_FALSE(icon->menuShown);
    EXPECT_FALSE(icon->unlockItem->isEnabled());
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

TEST_F(CharacterTest, ReopeningWhileTheMenuClosesKeepsIt) {
    Character* icon = iconOn(0, 0, true);
    icon->setActive();
    harness.stepSeconds(1.0);
    icon->setInActive();
    harness.stepSeconds(0.3);  // the close has not removed anything yet
    ASSERT_NE(icon->playItem, nullptr);
    icon->setActive();
    // Together with the 0.3 seconds before, this runs well past the second the other tests allow
    // for a close. A removal still pending from the interrupted close would have taken the play
    // item and the banner by now.
    harness.stepSeconds(1.5);
    ASSERT_NE(icon->playItem, nullptr);
    ASSERT_NE(icon->snake, nullptr);
    EXPECT_TRUE(icon->menuShown);
    EXPECT_EQ(icon->menu->getLocalZOrder(), 1);
    // The play item must also end at its open position, half the width and 0.6 of the height, and
    // not stay where the interrupted close had moved it.
    EXPECT_EQ(icon->playItem->getPosition(),
              engine::Vec2(0.5f * icon->getContentSize().width, 0.6f * icon->getContentSize().height));
}

TEST_F(CharacterTest, JackpotsGrowWhileTheMachineRunsAndRestartOncePastTheTrigger) {
    // Row 3 shows the three-tier jackpot.
    Character* icon = iconOn(0, 3, true);
    icon->setActive();
    ASSERT_NE(icon->megaLabel, nullptr);
    ASSERT_NE(icon->miniLabel, nullptr);
    record.jackpotIncrementRate[3] = 10;
    // Just the middle tier can pass its trigger in this test: it starts at 195 with a trigger of
    // 205, while the others stay far below theirs.
    const double values[3] = {100, 195, 300}, triggers[3] = {1000, 205, 5000}, minimums[3] = {50, 150, 250};
    for (int t = 0; t < 3; ++t) {
        record.jackpotValue[t][3] = values[t];
        record.jackpotTrigger[t][3] = triggers[t];
        record.jackpotMinimum[t][3] = minimums[t];
    }
    icon->unscheduleUpdate();  // the test gives the frames

    // The status of row 3 has not been set to 2 yet, so this frame must leave the value at 195.
    icon->update(1.0f);  // a stopped jackpot does not grow
    EXPECT_EQ(record.jackpotValue[1][3], 195);

    record.jackpotStatus[3] = 2;
    icon->update(1.0f);  // 205: equal to its trigger, it keeps growing
    EXPECT_EQ(record.jackpotValue[1][3], 205);
    EXPECT_EQ(icon->valueLabel->getString(), "205");
    icon->update(1.0f);  // 215: past it, back to the minimum
    EXPECT_EQ(record.jackpotValue[1][3], 150);
    EXPECT_EQ(icon->valueLabel->getString(), "150");
    // The other two tiers took both running frames and never restarted: 100 + 10 + 10 is 120 and
    // 300 + 10 + 10 is 320. A restart of one tier leaves the others alone.
    EXPECT_EQ(icon->miniLabel->getString(), "120");
    EXPECT_EQ(icon->megaLabel->getString(), "320");
}

TEST_F(CharacterTest, ARiverMachineCountsTheEventDown) {
    record.riverIsActive = 1;
    record.richStatus = true;
    Character* icon = iconOn(0, 1, true);
    // Makes sure the record set above really turns location 1 into a river machine, as the label
    // checks below depend on it.
    ASSERT_EQ(checkRiverState(1), kFeatureRiver);
    icon->setActive();
    ASSERT_NE(icon->valueLabel, nullptr);
    // The zero text stands until an update runs with the status at 2; after that the label shows
    // the time left.
    EXPECT_EQ(icon->valueLabel->getString(), "00:00:00");
    record.jackpotStatus[1] = 2;
    icon->update(0.1f);
    // The time left depends on when it is asked for, so the expected text is computed on the spot
    // and not written as a constant.
    EXPECT_EQ(icon->valueLabel->getString(), formatCountdown(riverSecondsLeft(), ":"));
}

TEST_F(CharacterTest, TheQuestFlagHandsTheLocationBackWhenNothingOpensAndWhenThePopupCloses) {
    // 3 differs from the rows of the tapped icons, 20 and 0, so an index that was not handed back
    // would show.
    locationIndex = 3;
    // Without a lobby nothing opens.
    Character* alone = iconOn(4, 20, true);
    alone->onSymbolTap(nullptr);
    EXPECT_EQ(locationIndex, 3);

    // The high-roller machines' art is downloaded: with no zip their symbol sheet cannot load.
    WorldLayer* lobby = openLobbyAnswered(4);
    Character* room = lobby->characters[0];
    room->setActive();
    ASSERT_NE(room->questFlagItem, nullptr);
    EXPECT_EQ(room->questTitleLabel->getString(), "QUESTS\n0/11");
    room->onSymbolTap(room->questFlagItem);
    EXPECT_EQ(locationIndex, 3);
    // Tag 200 is where the achievements popup is found on the lobby, so null means that none
    // opened.
    EXPECT_EQ(lobby->getChildByTag(200), nullptr);

    // A built-in machine's sheet loads: the achievements open on the lobby with the location set,
    // and their close puts the location back.
    Character* builtIn = Character::createCharacter(kCharacterUnlocked, 0, 0);
    lobby->characterLayer->addChild(builtIn);
    builtIn->onSymbolTap(nullptr);
    EXPECT_EQ(locationIndex, 0);
    auto* popup = dynamic_cast<AchievementsLayer*>(lobby->getChildByTag(200));
    ASSERT_NE(popup, nullptr);
    harness.stepSeconds(1);
    EXPECT_EQ(locationIndex, 0) << "open until its close button";
    popup->onClose(nullptr);
    // The popup needs some frames to go away, so its removal and the restored index are checked
    // after a second.
    harness.stepSeconds(1);
    EXPECT_EQ(lobby->getChildByTag(200), nullptr);
    EXPECT_EQ(locationIndex, 3);
}

}  // namespace
}  // namespace lobbytest
