// Every picture and sprite frame the built screens ask for has its size in the placeholder manifest
// (resources/placeholders.txt): the slot screen is played headless through runs of every kind on
// machines of every kind, with its popups, panels and tutorials opened (the session that `make run`
// plays is checked alike in tests/player). A test fails naming each picture the manifest lacks; a
// new screen adds its names to the manifest and its own run here.
#include <gtest/gtest.h>

#include <string>

#include "SlotScreenFixture.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "slot/features/DoubleGameLayer.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/JackpotPanel.h"
#include "slot/panels/LeaderboardPanel.h"
#include "slot/panels/MoneyMeterUILayer.h"
#include "slot/panels/PayTable.h"

namespace {

const char* const kLacking = "names that resources/placeholders.txt lacks:\n";

class PlaceholderCoverageTest : public slottest::SlotScreenTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(misses.empty()) << kLacking << misses.describe();
        SlotScreenTest::TearDown();
    }

    // A fresh screen of the machine, idle, whose every run shows the row.
    GameControllerView* openMachine(int row, const std::string& symbols = "L1-L2-L3-L4-H1") {
        locationIndex = row;
        writeRules(slottest::screenRules(symbols));
        GameControllerView* s = open();
        if (s && !stepUntilIdle()) ADD_FAILURE() << "machine " << row << " did not come to idle";
        return s;
    }

    engine::PlaceholderMissRecorder misses;
};

// The machines: the wheel (built in), the single and the three-tier jackpot (on a frenzy day), the
// river challenge, the mystery gift (3 rows), the jackpot scratcher, the money meter and an HR room
// (3 rows, on the lightening day); locked but for the HR room, so that their runs end with the
// dialog that sends the player away. Each shows its help window, plays a plain run at its highest
// bet, then a big win, wilds, free spins, the jackpot symbols and a bonus game.
TEST_F(PlaceholderCoverageTest, RunsOfEveryKindOnMachinesOfEveryKind) {
    const struct {
        int row, rows;
        bool river, frenzy, lightening;
    } machines[] = {{0, 4, false, false, false}, {1, 4, false, true, false}, {5, 4, false, true, false},
                    {1, 4, true, false, false},  {2, 3, false, false, false}, {4, 4, false, false, false},
                    {6, 4, false, false, false}, {20, 3, false, false, true}};
    const char* runs[] = {"L1-L2-L3-L4-H1", "L1-L1-L1-L1-L1", "W1-W1-W1-L2-L3",
                          "F1-F1-F1-L2-L3", "JL-JL-JL-L2-L3", "B1-B1-B1-L2-L3"};
    record.level = 20;  // both bet buttons
    for (const auto& m : machines) {
        if (m.row < GameData::kMachineCount) record.riverAchievementsDone[m.row] = m.river ? 0 : 11;
        record.richStatus = m.river;
        record.jackpotFrenzyOn = m.frenzy;
        record.sundaySlot = m.lightening ? 2 : 0;  // the clock stands on a Tuesday
        record.locationUnlocked[m.row] = m.row == 20;
        for (const char* run : runs) {
            SCOPED_TRACE(std::to_string(m.row) + " " + run);
            record.credits = 1000000;
            locationIndex = m.row;
            slottest::ReelRules rules = slottest::screenRules(run);
            rules.rows = m.rows;
            writeRules(rules);
            ASSERT_NE(open(), nullptr);
            ASSERT_TRUE(stepUntilIdle());
            if (run == runs[0]) {
                // The help of the panel above the reels, and the bet raised to the top.
                screen()->addJackpotHelpLayer();
                harness.step();
                screen()->removeJackpotHelp(nullptr);
                std::string miss;
                for (int raise = 0; raise < 30 && engine::TestHarness::isShown(screen()->betPlusButton); ++raise) {
                    ASSERT_TRUE(tapMenuItem(screen()->betPlusButton, &miss)) << miss;
                    harness.step();
                }
            }
            ASSERT_TRUE(spin()) << "state " << record.gameState;
        }
    }
}

TEST_F(PlaceholderCoverageTest, PopupsPanelsAndTutorialsOfTheSlotScreen) {
    record.riverAchievementsDone[1] = 11;
    record.locationUnlocked[1] = true;  // no dialog sends the player away after a run
    record.jackpotWinnerFlag = 0;
    GameControllerView* s = openMachine(1, "L1-L1-L1-L2-L3");
    ASSERT_NE(s, nullptr);

    // A win, the double-up offer and the gamble.
    ASSERT_TRUE(spin());
    record.credits -= 1000;
    record.luckValue = 1000;
    s->openDoubleGame(1000);
    auto* gamble = dynamic_cast<DoubleGameLayer*>(s->getChildByTag(200));
    ASSERT_NE(gamble, nullptr);
    auto* pick = engine::MenuItem::create();
    pick->setTag(1);
    gamble->onSuit(pick);
    harness.stepSeconds(9);
    if (auto* won = dynamic_cast<DoubleGameLayer*>(s->getChildByTag(200))) {
        won->onTake(nullptr);  // a won draw waits for the take
        harness.stepSeconds(3);
    }
    ASSERT_EQ(s->getChildByTag(200), nullptr);

    // The leaderboard slides in and shows its three lists.
    ASSERT_NE(s->leaderboardPanel, nullptr);
    s->leaderboardPanel->onClickGo(s->leaderboardPanel->slideButton);
    s->leaderboardPanel->onClickPayout(nullptr);
    s->leaderboardPanel->onClickTopOrCurrent(s->leaderboardPanel->listButton);
    harness.stepSeconds(1);

    // The pay table, page by page.
    auto* payTableItem = engine::MenuItem::create();
    payTableItem->setTag(0);
    s->menuAction(payTableItem);
    PayTable* table = nullptr;
    for (engine::Node* child : s->getChildren())
        if (auto* t = dynamic_cast<PayTable*>(child)) table = t;
    ASSERT_NE(table, nullptr);
    for (int page = 0; page < table->pageCount; ++page) {
        table->nextPage(1);
        harness.stepSeconds(0.6);
    }
    table->onClose(nullptr);

    // The drop-down menu, the jackpot help and the jackpot win show.
    s->salamanderAction(nullptr);
    harness.stepSeconds(1);
    auto* closeItem = engine::MenuItem::create();
    closeItem->setTag(6);
    s->menuAction(closeItem);
    ASSERT_TRUE(stepUntilIdle());
    s->addJackpotHelpLayer();
    harness.stepSeconds(1);
    s->removeJackpotHelp(nullptr);
    record.jackpotWinnerFlag = 1;
    s->showJackpotWin();
    harness.stepSeconds(8);
    ASSERT_TRUE(stepUntilIdle());

    // The hint windows and the tutorials, one at a time; a tap closes each.
    record.leaderboardTutorialPending = true;
    for (void (GameControllerView::*show)() :
         {&GameControllerView::showNewLevelTutorWindow, &GameControllerView::showLowerBetTutorWindow,
          &GameControllerView::showAutoSpinTutorWindow, &GameControllerView::showLeaderboardTutorial}) {
        (s->*show)();
        harness.step();
        ASSERT_TRUE(stepUntilIdle());
    }
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    ASSERT_NE(openMachine(1), nullptr);

    // The asset-download wait, and the side features' popups over the screen.
    s = screen();
    s->showDownloadingBar(2);
    harness.step();
    for (engine::Node* (*make)() : {+[]() -> engine::Node* { return MoneyMeterUILayer::createLayer(1); },
                                     +[]() -> engine::Node* { return JSUILayer::createLayer(0); },
                                     +[]() -> engine::Node* { return JackpotFrenzy::createFrenzy(); }}) {
        engine::Node* popup = make();
        ASSERT_NE(popup, nullptr);
        s->addChild(popup, 300);
        harness.stepSeconds(0.5);
        popup->removeFromParent();
    }
    // The scratch card, scratched along its first row.
    engine::Scene* cardScene = harness.runScene(JSUILayer::scene());
    auto* card = dynamic_cast<JSUILayer*>(cardScene->getChildren().front());
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->card, nullptr);
    const engine::Vec2 from = card->card->convertToWorldSpace(engine::Vec2(250, JSUILayer::kRowY[0]));
    harness.touchDown(from);
    for (int x = 250; x <= 430; x += 30)
        harness.touchMove(card->card->convertToWorldSpace(engine::Vec2(static_cast<float>(x), JSUILayer::kRowY[0])));
    harness.touchUp(card->card->convertToWorldSpace(engine::Vec2(430, JSUILayer::kRowY[0])));
    harness.stepSeconds(0.5);
}

}  // namespace
