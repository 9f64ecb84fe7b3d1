// The slot screen's popups and offers: which offer the shop opens, the one-time lower-bet hint
// before the shop, the level-up popup with the wait for a world's assets (looked for, downloaded,
// failed), the results popup after free spins, and the hand-over to the double-up gamble with its
// stake and payout booked by the ledger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SlotScreenFixture.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "daily/LevelUpView.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "slot/features/DoubleGameLayer.h"
#include "slot/features/ResultsShow.h"
#include "slot/features/SlotFeatureRules.h"
#include "state/CreditLedger.h"
#include "store/TrioOfferLayer.h"
#include "store/VipOfferLayer.h"
#include "support/DevServerFixture.h"

namespace {

// The table shows that the trio offer needs three things at once: the shop was not opened by the
// button, nothing has been spent, and the weekday differs from the sunday value. Each VIP row
// breaks at least one of them. The row {false, 0, 4, 4} shows that the match of the two days
// decides, not the number 0.
TEST(ShopRules, OfferByOpenerPayerAndWeekday) {
    struct Case {
        bool button;
        double spent;
        int weekday, sunday;
        ShopOffer offer;
    } cases[] = {
        {false, 0, 3, 0, ShopOffer::TrioOffer}, {false, 0, 6, 0, ShopOffer::TrioOffer},
        {false, 0, 0, 0, ShopOffer::VipStore},  {false, 0, 4, 4, ShopOffer::VipStore},
        {true, 0, 3, 0, ShopOffer::VipStore},   {true, 0, 0, 0, ShopOffer::VipStore},
        {false, 4.99, 3, 0, ShopOffer::VipStore}, {true, 4.99, 0, 0, ShopOffer::VipStore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shopOfferFor(c.button, c.spent, c.weekday, c.sunday), c.offer)
            << c.button << " " << c.spent << " " << c.weekday;
}

// The level passed in is compared one ahead: a - 1 already answers 2, because the level being
// reached is a itself. In the same way b - 2 still belongs to the second world and b - 1 to the
// third. Below a - 1 the answer is 0, which means no world has to be looked for.
TEST(LevelUpRules, TheWorldWhoseAssetsALevelUpNeeds) {
    const int a = locationAt(5)->unlockLevel;
    const int b = locationAt(10)->unlockLevel;
    // The bands need this order. With b at least a + 1, the level b - 2 is no lower than a - 1 and
    // so falls into the second band.
    ASSERT_LT(a, b);
    EXPECT_EQ(levelUpWorldToCheck(0, a, b), 0);
    EXPECT_EQ(levelUpWorldToCheck(a - 2, a, b), 0);
    EXPECT_EQ(levelUpWorldToCheck(a - 1, a, b), 2);
    EXPECT_EQ(levelUpWorldToCheck(b - 2, a, b), 2);
    EXPECT_EQ(levelUpWorldToCheck(b - 1, a, b), 3);
    EXPECT_EQ(levelUpWorldToCheck(299, a, b), 3);
}

// Popups are looked for among the direct children of the screen by their dynamic type, so a test
// sees whether one is really attached and not just whether a method was called.
class SlotPopupsTest : public slottest::SlotScreenTest {
protected:
    template <typename T>
    int countChildren() const {
        // The cast result is added as 0 or 1. A child of a derived type counts too; a popup nested
        // deeper in the tree does not.
        int n = 0;
        for (engine::Node* child : screen()->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
    // Returns null when the screen did not open. The caller has to assert on that itself, because
    // a fatal gtest assertion cannot be used in a function that returns a value.
    GameControllerView* openIdle() {
        GameControllerView* s = open();
        if (s) stepUntilIdle();
        return s;
    }
};

TEST_F(SlotPopupsTest, TheShopOpensTheTrioOfferOrTheVipStore) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    // gotoShop works from the real local date, so the cases are built around today's weekday
    // instead of a fixed one.
    const int today = localTimeNow().tm_wday;
    struct Case {
        bool button;
        double spent;
        bool lighteningDay;
        bool trio;
    } cases[] = {{false, 0, false, true}, {false, 0, true, false}, {true, 0, false, false}, {false, 20, false, false}};
    for (const Case& c : cases) {
        record.totalMoneySpent = c.spent;
        // The modulo keeps the other day within 0 to 6 and never equal to today: on weekday 6 it
        // gives 0.
        record.sundaySlot = c.lighteningDay ? today : (today + 1) % 7;
        const int opened = record.iapOpenTimes;
        // The sender tells the two ways into the shop apart: the buy button itself, or null when
        // something else opens it.
        s->gotoShop(c.button ? s->buyButton : nullptr);
        EXPECT_EQ(record.iapOpenTimes, opened + 1);
        EXPECT_EQ(countChildren<TrioOfferLayer>(), c.trio ? 1 : 0);
        EXPECT_EQ(countChildren<VipOfferLayer>(), c.trio ? 0 : 1);
        EXPECT_FALSE(s->spinButton->isEnabled());
        // The player closes the trio offer or the VIP store by its close button. Either reports,
        // and the buttons come back.
        if (TrioOfferLayer* trio = TrioOfferLayer::getInstance()) trio->closeAction(nullptr);
        if (VipOfferLayer* store = VipOfferLayer::getInstance()) store->onClickClose(nullptr);
        // The closing needs time to run before the children are counted. A popup left over here
        // would also spoil the counts of the next case.
        harness.stepSeconds(1.0);
        EXPECT_EQ(countChildren<TrioOfferLayer>() + countChildren<VipOfferLayer>(), 0);
        EXPECT_TRUE(s->spinButton->isEnabled());
    }
}

TEST_F(SlotPopupsTest, TheFirstShortfallShowsTheLowerBetHintAndLaterOnesTheShop) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->checkAndShowCreditsOver(), 0);  // credits cover the bet

    // A shortfall takes both parts in this test: credits too low for the bet and the low-credits
    // state.
    record.credits = 10;
    record.gameState = kGameStateLowCredits;
    EXPECT_EQ(s->checkAndShowCreditsOver(), 1);
    // The hint leaves this saved key behind. The second call below has the same credits and state,
    // yet it opens the shop.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("firstLowerBetOffer"));
    ASSERT_NE(s->tutorialWindow, nullptr);
    EXPECT_EQ(s->tutorialWindow->getLocalZOrder(), 201);
    // The return value 1 is the same for the hint and for the shop, so the children have to be
    // checked to tell which of them came.
    EXPECT_EQ(countChildren<TrioOfferLayer>() + countChildren<VipOfferLayer>(), 0);
    harness.tap(engine::Vec2(480, 320));
    EXPECT_EQ(s->tutorialWindow, nullptr);

    EXPECT_EQ(s->checkAndShowCreditsOver(), 1);
    EXPECT_EQ(s->tutorialWindow, nullptr);
    EXPECT_EQ(countChildren<TrioOfferLayer>() + countChildren<VipOfferLayer>(), 1);
    // Credits are still 10 here. Going back to the idle state is the one thing the test changes
    // before the answer is 0 again.
    record.gameState = kGameStateIdle;
    EXPECT_EQ(s->checkAndShowCreditsOver(), 0);
}

// The player taps a hint window only while nothing with buttons of its own (the ticket game)
// stands over it.
TEST_F(SlotPopupsTest, AHintWindowUnderAnotherPopupWaitsForIt) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    record.credits = 10;
    record.gameState = kGameStateLowCredits;
    ASSERT_EQ(s->checkAndShowCreditsOver(), 1);
    ASSERT_NE(s->tutorialWindow, nullptr);

    auto* over = engine::Layer::create();
    // The button is what makes the covering layer count as a popup the player has to deal with
    // first. It stands at the same point where the previous test taps the hint away.
    auto* button = engine::MenuItemSprite::create(engine::Sprite::create("temno.png"), nullptr, [](engine::Ref*) {});
    button->setPosition(480, 320);
    auto* menu = engine::Menu::create(button, nullptr);
    menu->setPosition(engine::Vec2::ZERO);
    over->addChild(menu);
    // Order 300 puts the layer above the hint window, which stands at 201.
    s->addChild(over, 300);
    std::string miss;
    // Two results are told apart here: false with an empty message means the tap has to wait,
    // while a filled message would report a tap that went wrong.
    EXPECT_FALSE(tapSlotWaitingPopup(&miss));
    EXPECT_TRUE(miss.empty()) << miss;
    EXPECT_NE(s->tutorialWindow, nullptr);

    over->removeFromParent();
    EXPECT_TRUE(tapSlotWaitingPopup(&miss)) << miss;
    EXPECT_EQ(s->tutorialWindow, nullptr);
    record.gameState = kGameStateIdle;
}

TEST_F(SlotPopupsTest, PreparingTheLevelUpSwitchesAutoSpinOffAndOpensThePopup) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    // Level 0 lies below the first world band, so no assets are needed and the popup opens within
    // the same call, without a download bar.
    record.level = 0;
    record.autoSpin = true;
    // A value other than zero, so that the reset below can be seen.
    record.creditsFromTrigger = 9;
    s->checkStageAndShowLevelUpAction2();
    EXPECT_FALSE(record.autoSpin);
    EXPECT_EQ(record.creditsFromTrigger, 0);
    EXPECT_FALSE(s->spinButton->isEnabled());
    EXPECT_EQ(countChildren<LevelUpView>(), 1);
    EXPECT_EQ(s->downloadingBar, nullptr);
}

TEST_F(SlotPopupsTest, ALevelUpInAWorldBandWaitsForItsAssetsAndOpensThePopupAfterAFailedDownload) {
    testsupport::CapturingServer server;
    ASSERT_TRUE(server.running());
    server.respondWith("not found", 404);
    server.hold();  // the answer waits until the wait has been looked at
    // The host is global to the process, so the old one is kept and put back at the end for the
    // tests that follow.
    const std::string savedHost = ServerConfig::host();
    ServerConfig::setHost(server.baseUrl());

    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    // One below the unlock level is enough, since the level being reached is the one that counts:
    // unlockLevel - 1 asks for world 2.
    record.level = locationAt(5)->unlockLevel - 1;  // the second world's band
    s->checkStageAndShowLevelUpAction2();
    ASSERT_NE(s->downloadingBar, nullptr);
    EXPECT_EQ(s->downloadingBar->getLocalZOrder(), 100);
    ASSERT_NE(s->downloadingLabel, nullptr);
    EXPECT_EQ(s->downloadingLabel->getString(), "Please wait, downloading assets...");
    EXPECT_NE(s->downloadingSpinner, nullptr);
    EXPECT_EQ(countChildren<LevelUpView>(), 0);
    // The angle is compared over half a second to show that the spinner turns while the answer is
    // held back, not just that it exists.
    const float angle = s->downloadingSpinner->getRotation();
    harness.stepSeconds(0.5);
    EXPECT_NE(s->downloadingSpinner->getRotation(), angle);

    // The request leaves asynchronously, so the main queue is pumped until the server has seen it.
    // The path also proves that the right world was asked for.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] {
        for (const auto& r : server.requests())
            if (r.path == "/Resources/World2.zip") return true;
        return false;
    }));
    // The server has the request but has not answered, so the wait must still be on.
    EXPECT_NE(s->downloadingBar, nullptr);
    server.release();
    // The cleared bar pointer marks the end of the wait. The 404 must end it just as a finished
    // download would, or the player would be stuck without the popup.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return s->downloadingBar == nullptr; }));
    EXPECT_EQ(countChildren<LevelUpView>(), 1);
    // The body of the failed answer must not stay behind under the zip's name: as the next test
    // shows, a file of that name is taken as the world's assets whatever it holds.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(2)));
    ServerConfig::setHost(savedHost);
}

TEST_F(SlotPopupsTest, ALevelUpFindsTheWorldZipItAlreadyHas) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    record.level = locationAt(10)->unlockLevel - 1;  // the third world's band
    // The content is no real archive. The presence of the file is what the level-up looks at, and
    // it has to be there before the call.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("zip", getWorldAssetsZipFile(3)));
    s->checkStageAndShowLevelUpAction2();
    EXPECT_EQ(s->downloadingBar, nullptr);
    EXPECT_EQ(countChildren<LevelUpView>(), 1);
}

TEST_F(SlotPopupsTest, TheFreeSpinsResultOpensEvenForNothingAndClearsTheWinLater) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    // A win and a running spin are set up by hand, so that the later clearing has something to
    // clear.
    record.totalWin = 500;
    s->spinInProgress = true;
    s->showFreeSpinsResult(0);
    ResultsShow* popup = ResultsShow::mInstance;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isFreeSpinsStyle());
    EXPECT_EQ(popup->mode, kResultsAfterFreeSpins);
    EXPECT_EQ(popup->winLabel->getString(), "0");
    EXPECT_EQ(popup->getParent(), s);
    // The two steps close in on the delay: at 1.9 seconds the spin still counts as running, at 2.1
    // seconds it has ended and the win is gone.
    harness.stepSeconds(1.9);
    EXPECT_TRUE(s->spinInProgress);
    harness.stepSeconds(0.2);
    EXPECT_FALSE(s->spinInProgress);
    EXPECT_EQ(record.totalWin, 0);
}

TEST_F(SlotPopupsTest, TheDoubleUpGambleReportsBackToTheScreen) {
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    // Stands in for the double button, which takes the stake out of the credits and puts it into
    // luckValue before the gamble opens.
    record.credits -= 1000;
    record.luckValue = 1000;
    s->openDoubleGame(1000);
    auto* gamble = dynamic_cast<DoubleGameLayer*>(s->getChildByTag(200));
    ASSERT_NE(gamble, nullptr);
    EXPECT_EQ(gamble->getLocalZOrder(), 200);
    EXPECT_EQ(gamble->delegate, s);
    EXPECT_EQ(gamble->stake, 1000);
    // The buttons are switched off first, so finding the spin button enabled afterwards proves
    // that the gamble's report reached the screen.
    s->disableAllButtons();
    // A lost draw: counted down, closed, reported.
    for (long seed = 1;; ++seed) {
        // A remainder of 4 to 9 loses and 0 to 3 wins. Trying a seed uses up its first number, so
        // the seed is set again once it fits, and the gamble then draws that same number.
        srand48(seed);
        if (lrand48() % 10 > 3) {
            srand48(seed);
            break;
        }
    }
    auto* pick = engine::MenuItem::create();
    pick->setTag(0);
    gamble->onColor(pick);
    // Long enough for the countdown, the draw and the closing together.
    harness.stepSeconds(8.5);
    EXPECT_EQ(s->getChildByTag(200), nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());
    EXPECT_EQ(s->doubleButton, nullptr);
    EXPECT_EQ(s->creditsLabel->getString(), numberWithCommas(record.credits));
}

TEST_F(SlotPopupsTest, TheDoubleUpStakesTheCreditsOfALineWinNotItsMultipliers) {
    writeRules(slottest::screenRules("L1-L1-L1-L2-L3"));
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    const double before = record.credits;
    ASSERT_TRUE(spin());
    const double bet = record.currentBet;
    // The spin took the bet before it paid, so the bet is added back. With 1000 before, a bet of
    // 50 and 1150 after, the win is 1150 - 1000 + 50 = 200.
    const double won = record.credits - before + bet;
    ASSERT_GT(won, 0);
    ASSERT_GT(record.lastLinesResult, 0);
    // If the two figures were equal, the test could not tell which of them became the stake.
    ASSERT_NE(won, record.lastLinesResult);
    EXPECT_EQ(s->doubleUpAmount, won);
    ASSERT_NE(s->doubleButton, nullptr);

    const double credits = record.credits;
    s->doubleButton->activate();
    harness.step();
    auto* gamble = dynamic_cast<DoubleGameLayer*>(s->getChildByTag(200));
    ASSERT_NE(gamble, nullptr);
    EXPECT_EQ(gamble->stake, won);
    // The stake leaves the credits as soon as the gamble opens, not when it is lost.
    EXPECT_EQ(record.credits, credits - won);
    EXPECT_EQ(record.luckValue, won);
}

// The gamble moves credits only through the ledger: from the double button to its close, the
// credits change by what the ledger booked, and a gamble counts as today (a loss nothing, a take
// one double game with its payout).
TEST_F(SlotPopupsTest, TheDoubleUpsCreditsAreTheLedgersBookings) {
    writeRules(slottest::screenRules("L1-L1-L1-L2-L3"));
    GameControllerView* s = openIdle();
    ASSERT_NE(s, nullptr);
    struct Booking {
        double amount;
        kCreditAddFromType from;
    };
    std::vector<Booking> bookings;
    // The listener keeps a reference to the local list and notes each booking in order, which the
    // checks on bookings[0] and bookings[1] rely on.
    setCreditBookingListener([&](double amount, kCreditAddFromType from, double) { bookings.push_back({amount, from}); });
    const int m = machineIndexForRow(locationIndex);
    ASSERT_GE(m, 0);
    // An unlocked machine: no promotion ends the second run with its dialog.
    record.locationUnlocked[locationIndex] = true;
    struct Case {
        const char* what;
        bool win;
        double paidTimesStake;  // what take books, in stakes
    } cases[] = {{"a lost colour draw", false, 0}, {"a won colour draw taken", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(spin());
        ASSERT_NE(s->doubleButton, nullptr);
        const double stake = s->doubleUpAmount;
        ASSERT_GT(stake, 0);
        // The record keeps running totals across both cases, so the values are taken before each
        // gamble and compared as differences.
        const double credits = record.credits, total = record.sessionCreditsTotal;
        const double machineWins = record.machineWins[m], doubleCredit = record.sessionDoubleGameCredit;
        const int doubleGames = record.sessionDoubleGameCount;
        // Emptied after the spin, so that the spin's own bookings do not count towards the gamble.
        bookings.clear();
        s->doubleButton->activate();
        harness.step();
        auto* gamble = dynamic_cast<DoubleGameLayer*>(s->getChildByTag(200));
        ASSERT_NE(gamble, nullptr);
        for (long seed = 1;; ++seed) {
            srand48(seed);
            // The same seed search serves both cases: the comparison with c.win accepts a
            // remainder of 0 to 3 for the win and 4 to 9 for the loss.
            if ((lrand48() % 10 <= 3) == c.win) {
                srand48(seed);
                break;
            }
        }
        auto* pick = engine::MenuItem::create();
        pick->setTag(0);
        gamble->onColor(pick);
        harness.stepSeconds(8.5);
        if (c.win) {
            // A won draw leaves the gamble open with the take button enabled; it pays and closes
            // when the player takes. A lost one has closed by itself by now.
            ASSERT_TRUE(gamble->takeButton->isEnabled());
            gamble->takeButton->activate();
            harness.stepSeconds(1.0);
        }
        EXPECT_EQ(s->getChildByTag(200), nullptr);

        double booked = 0;
        for (const Booking& b : bookings) booked += b.amount;
        EXPECT_DOUBLE_EQ(record.credits, credits + booked);
        EXPECT_DOUBLE_EQ(record.sessionCreditsTotal - total, booked);
        // With a stake of 200, a take books -200 and +400, which is 200 * (2 - 1) = 200. A loss
        // books -200, which is 200 * (0 - 1).
        EXPECT_DOUBLE_EQ(booked, stake * (c.paidTimesStake - 1));
        ASSERT_EQ(bookings.size(), c.win ? 2u : 1u);
        // The stake is booked as a correction, not as a loss of the double game, and comes before
        // any payout.
        EXPECT_EQ(bookings[0].from, kCreditAddFromCorrection);
        EXPECT_DOUBLE_EQ(bookings[0].amount, -stake);
        if (c.win) {
            EXPECT_EQ(bookings[1].from, kCreditAddFromDoubleWin);
            EXPECT_DOUBLE_EQ(bookings[1].amount, stake * c.paidTimesStake);
        }
        EXPECT_EQ(record.sessionDoubleGameCount - doubleGames, c.win ? 1 : 0);
        // The statistics take the whole payout, not the net gain: a stake of 200 adds 400 after a
        // take and 0 after a loss.
        EXPECT_DOUBLE_EQ(record.sessionDoubleGameCredit - doubleCredit, stake * c.paidTimesStake);
        EXPECT_DOUBLE_EQ(record.machineWins[m] - machineWins, stake * c.paidTimesStake);
        EXPECT_EQ(s->creditsLabel->getString(), numberWithCommas(record.credits));
    }
    // Taken off because it refers to the local list, which ends with this test.
    setCreditBookingListener(nullptr);
}

}  // namespace
