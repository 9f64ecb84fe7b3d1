// The slot screen driven through its spin button: the game states a run passes through, the
// credits it takes and pays, the shortfall, auto-spin, leaving the machine, and a screen built
// with its stored fields drawn anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SlotScreenFixture.h"
#include "slot/features/ResultsShow.h"
#include "daily/GiftUILayer.h"
#include "daily/HRUILayer.h"
#include "engine/HttpClient.h"
#include "engine/Sprite.h"
#include "store/VipOfferLayer.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "state/CreditLedger.h"

using slottest::SlotScreenTest;

namespace {

struct RunCase {
    const char* what;
    const char* row;                  // the row every spin shows
    std::vector<int> states;          // the game states the run passes through, as frames see them
    double payInStakes;               // what the run pays, in stakes (the stake not counted)
    std::function<void(GameData&)> before = nullptr;
};

}  // namespace

TEST_F(SlotScreenTest, ARunPassesThroughItsStatesAndPaysWhatItWon) {
    const RunCase cases[] = {
        {"no win", "L1-L2-L3-L4-H1", {0, 3, 0}, 0},
        // Three lines of L1 x3 pay one line bet each: the stake back, no shake.
        {"small win", "L1-L1-L1-L2-L3", {0, 3, 0}, 1},
        // Three lines of L1 x5 pay five line bets each: five stakes, the big-win shake.
        {"big win shakes", "L1-L1-L1-L1-L1", {0, 3, 11, 3, 0}, 5},
        // Three F1 award two free spins on the free-spin table (which pays nothing here).
        {"free spins", "F1-F1-F1-L2-L3", {0, 3, 7, 8, 0}, 0},
        // Three B1: the bonus game (a scene of its own) and back on a new slot screen.
        {"bonus game", "B1-B1-B1-L2-L3", {0, 3, 6, 0}, -1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        record = GameData{};
        record.credits = 1000000;
        record.level = 1;
        record.stageLength = 33;
        record.stageNextCount = 8;
        record.promoMultiValue = 1000;
        record.anifarmingCount = 500;
        record.noLossToSwitch = record.noLossToSwitchCurrent = 100000;
        record.riverIsActive = 1;
        record.lastRiverActiveTime = 1700000000.0;
        gameCount = 20;
        writeRules(slottest::screenRules(c.row));
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(stepUntilIdle());
        const double bet = record.selectedBet;
        ASSERT_GT(bet, 0);
        const double before = record.credits;
        const double booked = record.sessionCreditsTotal;
        double bonusBooked = 0;
        setCreditBookingListener([&](double amount, kCreditAddFromType from, double) {
            if (from == kCreditAddFromBonusGame) bonusBooked += amount;
        });
        ASSERT_TRUE(spin()) << "state " << record.gameState;
        setCreditBookingListener(nullptr);
        EXPECT_EQ(states, c.states);
        if (c.payInStakes >= 0) {
            EXPECT_DOUBLE_EQ(record.credits - before, bet * (c.payInStakes - 1));
        } else {
            // The bonus game pays what its scene made of the run's win (which may round it), once,
            // as the bonus game's booking.
            const double paid = record.credits - before + bet;
            EXPECT_GT(paid, 0);
            EXPECT_DOUBLE_EQ(paid, bonusBooked);
        }
        // Every credit of the run went through the ledger.
        EXPECT_DOUBLE_EQ(record.credits - before, record.sessionCreditsTotal - booked - bet);
        EXPECT_EQ(record.gameState, kGameStateIdle);
        EXPECT_FALSE(record.bonusSpinStageOn);
        EXPECT_EQ(record.freeSpinsLeft, 0);
    }
}

// A bonus game won with the last stake: the new screen is short of credits under the backdrop of
// the results (the machine's background, which the built-in machine has), but it takes no spin
// (nor a tap of its buttons) until the results are collected.
TEST_F(SlotScreenTest, AScreenShortOfCreditsIsNotIdleWhileTheBonusResultsCoverIt) {
    locationIndex = 0;
    writeRules(slottest::screenRules("B1-B1-B1-L2-L3"));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    record.credits = record.selectedBet;
    const double bet = record.selectedBet;
    ASSERT_TRUE(spin());
    EXPECT_EQ(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(screen()->getChildByTag(98), nullptr);
    EXPECT_GE(record.credits, 10 * bet);
    EXPECT_EQ(record.gameState, kGameStateIdle);
}

TEST_F(SlotScreenTest, AFreeSpinSeriesPlaysEveryAwardedSpin) {
    writeRules(slottest::screenRules("F1-F1-F1-L2-L3"));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    const int spinsBefore = record.spinCount;
    ASSERT_TRUE(spin());
    // The run itself and its two free spins.
    EXPECT_EQ(record.spinCount - spinsBefore, 3);
    EXPECT_EQ(record.freeBonusSpinsGamesCount, 1);
    EXPECT_EQ(screen()->freeSpinPanel, nullptr);
}

TEST_F(SlotScreenTest, ABetAboveTheCreditsDoesNotSpin) {
    record.credits = 1000;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    ASSERT_EQ(record.gameState, kGameStateLowCredits);
    const int spinsBefore = record.spinCount;
    for (int press = 0; press < 2; ++press) {
        states.clear();
        ASSERT_TRUE(harness.tap(screen()->spinButton));
        harness.step(30);
        EXPECT_EQ(record.gameState, kGameStateLowCredits);
        EXPECT_EQ(record.credits, 1000);
        EXPECT_EQ(record.spinCount, spinsBefore);
    }
    // The first shortfall shows the lower-bet tutorial once; the preference remembers it.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("firstLowerBetOffer"));
    // A lower stake the credits cover makes the screen idle again.
    record.credits = 1000000;
    screen()->bet_minusAction(nullptr);
    EXPECT_EQ(record.gameState, kGameStateIdle);
}

TEST_F(SlotScreenTest, AutoSpinRestartsOnlyFromIdle) {
    record.level = 10;  // above the beginners' low-credit rescue
    // An unlocked machine: a locked one ends its runs with the dialog that sends the player away.
    record.locationUnlocked[locationIndex] = true;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    const int bet = record.selectedBet;
    // Enough for three stakes; the table pays nothing.
    record.credits = 3 * bet + 10;
    screen()->updateTotalNow();
    const int spinsBefore = record.spinCount;
    ASSERT_TRUE(harness.hold(screen()->spinButton, 1.2));
    ASSERT_TRUE(record.autoSpin);
    harness.stepSeconds(60);
    // Three runs from idle; the third leaves the credits below the stake, and no fourth starts.
    EXPECT_EQ(record.spinCount - spinsBefore, 3);
    EXPECT_EQ(record.gameState, kGameStateLowCredits);
    EXPECT_DOUBLE_EQ(record.credits, 10);
    // A tap switches auto-spin off.
    record.credits = 1000000;
    screen()->updateTotalNow();
    screen()->checkNoMoney();
    // The shortfall's hint lies over the screen: a first tap closes it, the next reaches the button.
    ASSERT_NE(screen()->tutorialWindow, nullptr);
    ASSERT_TRUE(tapWaitingPopup());
    EXPECT_EQ(screen()->tutorialWindow, nullptr);
    ASSERT_TRUE(tapMenuItem(screen()->spinButton));
    EXPECT_FALSE(record.autoSpin);
    ASSERT_TRUE(stepUntilIdle());
    harness.stepSeconds(5);
    EXPECT_EQ(record.spinCount - spinsBefore, 4);
}

TEST_F(SlotScreenTest, HomeLeavesAtOnceWhenIdleAndAfterTheReelsStopOtherwise) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    // During a run: the exit waits for the reels.
    ASSERT_TRUE(harness.tap(screen()->spinButton));
    ASSERT_EQ(record.gameState, kGameStateSpinning);
    GameControllerView* s = screen();
    s->gotoLobby(nullptr);
    EXPECT_EQ(s->pendingExit, 2);
    EXPECT_EQ(GameControllerView::getInstance(), s);
    harness.stepSeconds(0.5);
    EXPECT_EQ(GameControllerView::getInstance(), nullptr);
    SplashScene* splash = SplashScene::layerOf(harness.runningScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToLobby);
    EXPECT_FALSE(splash->showLoading);
    EXPECT_EQ(record.gameState, kGameStateIdle);
    // The transition scene goes on to the lobby.
    harness.stepSeconds(5);
    EXPECT_NE(WorldLayer::getInstance(), nullptr);

    // Idle: at once, with a 1 s cross-fade.
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    ASSERT_TRUE(harness.tap(screen()->homeButton));
    EXPECT_EQ(GameControllerView::getInstance(), nullptr);
    harness.stepSeconds(1.05);
    splash = SplashScene::layerOf(harness.runningScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToLobby);
}

TEST_F(SlotScreenTest, BuildingTheScreenRedrawsTheStoredFieldsWithoutCountingASpin) {
    // A low-credit beginner: a spin would be rescued with three bonus symbols (and counted).
    record.credits = 5000;
    record.level = 0;
    const GameData before = record;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(record.under10KCount, before.under10KCount);
    EXPECT_EQ(record.under5KCount, before.under5KCount);
    EXPECT_EQ(record.spinCount, before.spinCount);
    EXPECT_EQ(record.sessionSpinCount, before.sessionSpinCount);
    EXPECT_EQ(record.credits, before.credits);
    EXPECT_EQ(gameCount, 0);
    // The fields were drawn anew from the machine's table.
    const int m = machineIndexForRow(locationIndex);
    for (int row = 0; row < 4; ++row)
        for (int reel = 0; reel < 5; ++reel)
            EXPECT_EQ(record.gameField[m][row][reel], vorsk_distribution::symbolIdFromName(
                                                          std::string("L1-L2-L3-L4-H1").substr(reel * 3, 2)));
}

TEST_F(SlotScreenTest, TheLiveScreenIsReachableOnlyWhileItExists) {
    EXPECT_EQ(GameControllerView::getInstance(), nullptr);
    ASSERT_NE(open(), nullptr);
    GameControllerView* s = screen();
    EXPECT_TRUE(GameControllerView::slotScreenActive);
    EXPECT_EQ(s->getChildByTag(GameFieldView::kMachineFrameTag), static_cast<engine::Node*>(s->background));
    harness.runScene(engine::Scene::create(), 2);
    EXPECT_FALSE(GameControllerView::slotScreenActive);
    EXPECT_EQ(GameControllerView::getInstance(), nullptr);
}

TEST_F(SlotScreenTest, PopupResultsGiveTheScreenBackAndTheRoomMachineIsTheNextRow) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    GameControllerView* s = screen();

    // An offer that closes gives the buttons back.
    s->disableAllButtons();
    ASSERT_FALSE(s->spinButton->isEnabled());
    engine::RefPtr<VipOfferLayer> offer(VipOfferLayer::create());
    s->onAction(offer.get(), kActionClose, nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());

    // The gift popup: its close forgets it and gives the buttons back.
    s->disableAllButtons();
    s->giftPopup = GiftUILayer::createGiftUILayer(1);
    s->addChild(s->giftPopup, 31, 31);
    s->onAction(s->giftPopup, kActionClose, nullptr);
    EXPECT_EQ(s->giftPopup, nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());

    // An unknown sender changes nothing.
    engine::RefPtr<engine::Layer> stranger(engine::Layer::create());
    s->onAction(stranger.get(), kActionSecondary, nullptr);
    EXPECT_EQ(GameControllerView::getInstance(), s);

    // The high-roller room's next machine: the row after this one, unless it is empty.
    engine::RefPtr<HRUILayer> room(HRUILayer::createHRUILayer(3));
    record.worldMode = 4;
    locationIndex = 21;  // row 22 is empty
    s->onAction(room.get(), kActionSecondary, nullptr);
    EXPECT_EQ(locationIndex, 21);
    EXPECT_EQ(GameControllerView::getInstance(), s);
    locationIndex = 20;
    s->onAction(room.get(), kActionSecondary, nullptr);
    EXPECT_EQ(locationIndex, 21);
    EXPECT_EQ(GameControllerView::getInstance(), nullptr);  // idle: it left for that machine at once
    harness.stepSeconds(2);
    SplashScene* splash = SplashScene::layerOf(harness.runningScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToMachine);
    EXPECT_TRUE(splash->showLoading);
}

TEST_F(SlotScreenTest, TheDropDownMenuOpensClosesAndBadgesItsInbox) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    GameControllerView* s = screen();
    s->salamanderAction(nullptr);
    ASSERT_NE(s->menuPanel, nullptr);
    EXPECT_FALSE(s->spinButton->isEnabled());
    ASSERT_EQ(s->menuItems.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->menuItems.at(i)->getTag(), i);

    // The gift count: a badge on the third entry only for a count above 0.
    GameControllerView::slotScreenActive = true;
    auto answer = [s](const std::string& body) {
        auto* request = new engine::HttpRequest();
        auto* response = new engine::HttpResponse(request);
        response->getResponseData()->assign(body.begin(), body.end());
        s->getGiftCountResponse(nullptr, response);
        response->release();
        request->release();
    };
    answer("{\"flag\":0}");
    EXPECT_EQ(s->menuItems.at(2)->getChildByTag(66051), nullptr);
    answer("{\"flag\":\"3\"}");
    EXPECT_EQ(s->menuItems.at(2)->getChildByTag(66051), nullptr);
    answer("{\"flag\":3}");
    EXPECT_NE(s->menuItems.at(2)->getChildByTag(66051), nullptr);

    // The close entry fades the menu out and gives the buttons back.
    harness.stepSeconds(0.6);
    s->menuAction(s->menuItems.at(0)->getParent()->getChildByTag(6));
    EXPECT_EQ(s->menuItems.size(), 0u);
    harness.stepSeconds(0.6);
    EXPECT_EQ(s->menuPanel, nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());
}

// Leaving while a run is under way does not forfeit what the run won: the stake was taken, so the
// win is paid before the machine is left, whether the exit waits for the reels or comes while the
// win is presented; free spins the run awarded stay for a later run.
TEST_F(SlotScreenTest, LeavingDuringARunPaysWhatTheRunWon) {
    struct Case {
        const char* what;
        const char* row;
        bool duringPresentation;  // home is pressed once the lines are shown, not while the reels spin
    };
    const Case cases[] = {
        {"a line win, the reels spinning", "L1-L1-L1-L2-L3", false},
        {"a line win being presented", "L1-L1-L1-L2-L3", true},
        {"a big win, the reels spinning", "L1-L1-L1-L1-L1", false},
        {"a bonus game won, the reels spinning", "B1-B1-B1-L1-L1", false},
        {"free spins won, the reels spinning", "F1-F1-F1-L1-L1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.freeSpinsLeft = 0;
        writeRules(slottest::screenRulesWithPayingScatterRows(c.row));
        gameCount = 20;
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(stepUntilIdle());
        const double bet = record.selectedBet;
        const double before = record.credits;
        const double booked = record.sessionCreditsTotal;
        ASSERT_TRUE(harness.tap(screen()->spinButton));
        ASSERT_EQ(record.gameState, kGameStateSpinning);
        const double won = record.state.win + record.bonusGameWin;
        const int freeSpins = record.freeSpinsLeft;
        ASSERT_GT(record.state.win, 0);
        if (c.duringPresentation) {
            for (int frame = 0; frame < 3000 && !screen()->gameFieldView->presentingLines; ++frame) harness.step();
            ASSERT_TRUE(screen()->gameFieldView->presentingLines);
        }
        screen()->gotoLobby(nullptr);
        harness.stepSeconds(10);
        EXPECT_EQ(GameControllerView::getInstance(), nullptr);
        EXPECT_DOUBLE_EQ(record.credits - before + bet, won);
        EXPECT_DOUBLE_EQ(record.credits - before, record.sessionCreditsTotal - booked - bet);
        EXPECT_EQ(record.gameState, kGameStateIdle);
        EXPECT_EQ(record.freeSpinsLeft, freeSpins);
    }
}
