// The special offer through its popup: the pack each design shows and sells, one purchase per
// opening granted through its record, the countdown, the social-login and free-coins buttons, and
// what the lobby hears.
#include <ctime>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "lobby/FacebookInterface.h"
#include "lobby/SplashScene.h"
#include "store/OfferFixture.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"

namespace {

// Opens offers on the test's scene or on a given node, taps their buttons and reads the outcome
// from the player's record, the logged events and the owner's codes. A purchase ends in two
// stages, the grant with its upload and then the close animation, so settleAndClose must run
// before either result is checked in full.
class SpecialOfferTest : public storetest::OfferTest {
protected:
    // A null parent leaves it to show() where the offer goes; the lobby test passes the lobby, so
    // that it hears the close.
    SpecialOfferLayer* openOffer(kOfferKind kind, int value = 0, engine::Node* on = nullptr) {
        return show(SpecialOfferLayer::create(kind, value), on);
    }
    // Frames until the grant's upload is answered and the close animation has ended.
    void settleAndClose() {
        // A failed ASSERT leaves only this helper: the calling test goes on with its own checks.
        ASSERT_TRUE(settle());
        harness.stepSeconds(1.0);
    }
};

TEST_F(SpecialOfferTest, EachPaidDesignShowsAndGrantsItsPackOnce) {
    struct Case {
        const char* name;
        kOfferKind kind;
        int value;
        double spent;
        const char* credits;
        const char* price;
        double granted, paid;
        const char* label;
        int vipPoints;
    };
    // The design and the money spent so far choose the pack. The step lies exactly at 30.00: 29.99
    // spent still gives 9,750,000 for 49.99, while 30.00 gives 21,500,000 for 99.99. The text
    // columns are what the popup shows, the number columns what the record must gain.
    const Case cases[] = {
        {"happy hour, never paid", kOfferHappy, 0, 0, "1,500,000", "$ 19.99", 1500000, 19.99, "Saled_Coin_Pack_6", 0},
        {"happy hour, 29.99 spent", kOfferHappy, 0, 29.99, "9,750,000", "$ 49.99", 9750000, 49.99, "Saled_Coin_Pack_3", 0},
        {"happy hour, 30.00 spent", kOfferHappy, 4, 30.00, "21,500,000", "$ 99.99", 21500000, 99.99, "Saled_Coin_Pack_1", 0},
        {"purchase cancel, never paid", kOfferPurchaseCancel, 0, 0, "1,500,000", "$ 19.99", 1500000, 19.99,
         "Saled_Coin_Pack_6", 1500},
        {"purchase cancel, 30.00 spent", kOfferPurchaseCancel, 0, 30.00, "21,500,000", "$ 99.99", 21500000, 99.99,
         "Saled_Coin_Pack_1", 1500},
        {"starter", kOfferStarter, 0, 0, "125,000", "$ 0.99", 125000, 0.99, "Offer_Starter_Pack", 0},
        {"starter, a row outside 0..5", kOfferStarter, 12, 0, "125,000", "$ 0.99", 125000, 0.99, "Offer_Starter_Pack", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so one purchase and the exact totals can be expected. The
        // 1000 credits show that the pack is added and does not replace the balance.
        record = GameData{};
        record.credits = 1000;
        record.totalMoneySpent = c.spent;
        events.clear();
        // The upload counter keeps running through the cases, so only its difference counts.
        const unsigned long saves = profileUploadsSent;
        // Declared before the offer and alive until the end of the pass, so it is still there when
        // the closing popup reports to it.
        storetest::RecordingOwner owner;

        SpecialOfferLayer* offer = openOffer(c.kind, c.value);
        ASSERT_NE(offer, nullptr);
        offer->setOwner(&owner);
        EXPECT_EQ(SpecialOfferLayer::getInstance(), offer);
        EXPECT_TRUE(shows(offer->popup, c.credits));
        EXPECT_TRUE(shows(offer->buyButton, c.price));
        // This relies on shows() matching a whole text: the happy hour's "1,500,000" must not pass
        // for the "1,500" of the VIP points.
        EXPECT_EQ(shows(offer->popup, "1,500"), c.vipPoints > 0);
        EXPECT_DOUBLE_EQ(offer->chosenCredits, 0);  // nothing chosen before a tap
        ASSERT_TRUE(tap(offer->buyButton));
        EXPECT_DOUBLE_EQ(offer->chosenCredits, c.granted);
        EXPECT_DOUBLE_EQ(offer->chosenPrice, c.paid);
        settleAndClose();

        EXPECT_DOUBLE_EQ(record.credits, 1000 + c.granted);
        EXPECT_EQ(record.vipPoint, c.vipPoints);
        EXPECT_EQ(record.purchaseTimes, 1);
        EXPECT_DOUBLE_EQ(record.totalMoneySpent, c.spent + c.paid);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].label, c.label);
        EXPECT_DOUBLE_EQ(events[0].price, c.paid);
        EXPECT_EQ(events[0].amount, static_cast<int>(c.granted));
        EXPECT_EQ(profileUploadsSent, saves + 1);
        EXPECT_EQ(code(), 0);  // a screen's pack leaves no result code
        EXPECT_EQ(open<SpecialOfferLayer>(), 0);
        EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);
        EXPECT_EQ(owner.codes, std::vector<int>{kActionClose});
    }
}

TEST_F(SpecialOfferTest, KindsWithoutADesignAreNotOpened) {
    // Plain ints are cast, so that numbers outside the enum can be tried as well. A refused kind
    // must also leave no instance behind.
    for (int kind : {static_cast<int>(kOfferDouble), static_cast<int>(kOfferWheelDouble), 7, -1}) {
        EXPECT_EQ(SpecialOfferLayer::create(static_cast<kOfferKind>(kind), 0), nullptr) << kind;
        EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);
    }
}

TEST_F(SpecialOfferTest, OnePurchasePerOpeningAndASuccessAfterCloseIsGrantedOnce) {
    store()->setDelivery(bridge::PluginDelivery::Held);
    SpecialOfferLayer* offer = openOffer(kOfferPurchaseCancel);
    ASSERT_TRUE(tap(offer->buyButton));
    // The second tap still reaches the button, so it is the popup that ignores it and keeps to one
    // purchase.
    ASSERT_TRUE(tap(offer->buyButton));
    EXPECT_EQ(store()->purchases().size(), 1u);

    // The player closes the offer before the store answers: the purchase is still granted, once.
    ASSERT_TRUE(tap(offer->closeButton));
    harness.stepSeconds(1.0);
    EXPECT_EQ(open<SpecialOfferLayer>(), 0);
    EXPECT_DOUBLE_EQ(record.credits, 0);
    // The popup has gone by now, so the pack and its 1500 VIP points come from the purchase's
    // record.
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 1500000);
    EXPECT_EQ(record.vipPoint, 1500);
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(SpecialOfferTest, AFailedPurchaseClosesTheOfferAndGrantsNothing) {
    // Either outcome closes the offer without a tap on its close button, and the owner hears a
    // single close.
    for (bridge::PluginOutcome outcome : {bridge::PluginOutcome::Fail, bridge::PluginOutcome::Cancel}) {
        store()->setPurchaseOutcome(outcome);
        storetest::RecordingOwner owner;
        SpecialOfferLayer* offer = openOffer(kOfferHappy);
        offer->setOwner(&owner);
        ASSERT_TRUE(tap(offer->buyButton));
        harness.stepSeconds(1.0);
        EXPECT_EQ(open<SpecialOfferLayer>(), 0);
        EXPECT_EQ(owner.codes, std::vector<int>{kActionClose});
        EXPECT_DOUBLE_EQ(record.credits, 0);
        EXPECT_EQ(record.purchaseTimes, 0);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(SpecialOfferTest, AnotherScreensSuccessIsNotTheOpenOffersOwn) {
    SpecialOfferLayer* offer = openOffer(kOfferPurchaseCancel);
    // Two popups are up at once, and only the trio buys. Had the open offer's pack been granted
    // too, the record would hold 2,340,000 credits and 3000 VIP points.
    TrioOfferLayer* trio = show(TrioOfferLayer::create(0));
    ASSERT_TRUE(tap(trio->buyButtons[0]));
    settleAndClose();
    // The trio's pack alone, and the offer stays as it was.
    EXPECT_DOUBLE_EQ(record.credits, 840000);
    EXPECT_EQ(record.vipPoint, 1500);
    EXPECT_EQ(record.scratchCount, 2);
    EXPECT_EQ(open<TrioOfferLayer>(), 0);
    EXPECT_EQ(SpecialOfferLayer::getInstance(), offer);
    EXPECT_FALSE(offer->closing);
    EXPECT_DOUBLE_EQ(offer->chosenCredits, 0);
}

TEST_F(SpecialOfferTest, TheHappyHourCountsDownToMidnightAndStops) {
    struct tm late = engine::Clock::localTime();
    late.tm_hour = 23;
    late.tm_min = 59;
    late.tm_sec = 58;
    // A negative value lets mktime work out for itself whether daylight saving time applies at the
    // changed hour.
    late.tm_isdst = -1;
    // The clock is fixed before create, which already works out the seconds left. From 23:59:58
    // that is 1, so the count runs to 23:59:59.
    engine::Clock::setFixed(static_cast<double>(std::mktime(&late)));
    SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferHappy, 0);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->secondsLeft, 1);
    // The label stays empty until the first tick has run.
    EXPECT_EQ(offer->timerLabel->getString(), "");
    scene->addChild(offer, 100);
    // Slightly more than a second, so that one tick has surely run.
    harness.stepSeconds(1.05);
    EXPECT_EQ(offer->timerLabel->getString(), "00:00:00");
    harness.stepSeconds(3.0);
    EXPECT_EQ(offer->timerLabel->getString(), "00:00:00");
    // The counter goes below zero before the tick stops, but the label never shows a negative
    // time.
    EXPECT_LT(offer->secondsLeft, 0);
    const int stopped = offer->secondsLeft;
    harness.stepSeconds(2.0);
    EXPECT_EQ(offer->secondsLeft, stopped);  // the tick has unscheduled itself
    EXPECT_FALSE(offer->closing);            // reaching zero closes nothing
}

TEST_F(SpecialOfferTest, TheSocialLoginOfferLogsInWithItsRequestIndexAndStaysOpen) {
    for (int index : {5, 12, 13}) {
        SCOPED_TRACE(index);
        SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferFacebookLogin, 0);
        ASSERT_NE(offer, nullptr);
        // Set between create and show. The index only travels on to the login request; the bonus
        // on the button stays 300,000 for all three values.
        offer->packIndex = index;  // as its opener sets it
        show(offer);
        EXPECT_TRUE(shows(offer->buyButton, "300,000"));  // the login bonus of row 0, whatever the index
        ASSERT_TRUE(tap(offer->buyButton));
        EXPECT_EQ(FacebookInterface::sharedInstance()->pendingIndex, index);
        EXPECT_TRUE(store()->purchases().empty());
        harness.stepSeconds(1.0);
        EXPECT_EQ(SpecialOfferLayer::getInstance(), offer);
        // The social login's answer closes it.
        SpecialOfferLayer::getInstance()->closeAction(nullptr);
        harness.stepSeconds(1.0);
        EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);
    }
    EXPECT_DOUBLE_EQ(record.credits, 0);
}

TEST_F(SpecialOfferTest, TheLobbyRunsItsDateCheckAfterTheHappyHourAndShowsTheCredits) {
    storetest::CountingLobby* lobby = storetest::CountingLobby::create();
    scene->addChild(lobby);
    // The test gives the lobby a credits label of its own, because the last part reads the new
    // balance from it.
    lobby->creditsLabel = engine::Label::createWithTTF("", "fonts/arial-black.ttf", 30);
    lobby->addChild(lobby->creditsLabel);
    harness.step();

    // Closing a starter offer must not trigger the date check; only the two happy hour closings
    // below add to the count.
    openOffer(kOfferStarter, 0, lobby)->closeAction(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(lobby->dateChecks, 0);

    openOffer(kOfferHappy, 0, lobby)->closeAction(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(lobby->dateChecks, 1);

    record.credits = 1000000000;
    SpecialOfferLayer* offer = openOffer(kOfferHappy, 0, lobby);
    ASSERT_TRUE(tap(offer->buyButton));
    settleAndClose();
    EXPECT_EQ(lobby->dateChecks, 2);
    EXPECT_EQ(lobby->creditsLabel->getString(), "1,001,500,000");
    // The balance is 1,000,000,000 + 1,500,000, written with 13 characters including the commas.
    // The label shrinks to 12/13 to keep the width of 12 characters.
    EXPECT_FLOAT_EQ(lobby->creditsLabel->getScale(), 12.0f / 13.0f);
}

TEST_F(SpecialOfferTest, TheFreeCoinsComeOncePerPlayerThroughTheLedgerAndEnterTheMachine) {
    // The machine to enter. It has to be set before the coins are collected, and it comes back
    // below as sneakPreviewMode 7.
    locationIndex = 7;
    record.credits = 1000;
    SpecialOfferLayer* offer = openOffer(kOfferFreeBank);
    EXPECT_TRUE(shows(offer->popup, "50,000"));
    EXPECT_TRUE(shows(offer->buyButton, "COLLECT"));
    EXPECT_FALSE(engine::TestHarness::isShown(offer->closeButton));
    const unsigned long saves = profileUploadsSent;
    ASSERT_TRUE(tap(offer->buyButton));
    // The second tap adds nothing: 1000 + 50,000 stays 51,000, with a single upload.
    ASSERT_TRUE(tap(offer->buyButton));
    EXPECT_DOUBLE_EQ(record.credits, 51000);
    EXPECT_DOUBLE_EQ(record.sessionCreditsTotal, 50000);
    EXPECT_DOUBLE_EQ(record.machinelessWin, 0);  // booked under no statistic
    EXPECT_DOUBLE_EQ(record.mixCreditsNotification, 0);
    EXPECT_EQ(record.purchaseTimes, 0);
    // The record itself notes that the coins were taken, so the limit holds for the player and not
    // just for this popup.
    EXPECT_TRUE(record.euCollect);
    EXPECT_EQ(profileUploadsSent, saves + 1);

    harness.stepSeconds(1.5);  // the close animation, then the cross-fade
    EXPECT_EQ(record.sneakPreviewMode, 7);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    SplashScene* splash = SplashScene::layerOf(running);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToMachine);

    // A later free-coins offer gives nothing more.
    scene = running;
    offer = openOffer(kOfferFreeBank);
    ASSERT_TRUE(tap(offer->buyButton));
    EXPECT_DOUBLE_EQ(record.credits, 51000);
    EXPECT_EQ(profileUploadsSent, saves + 1);
}

}  // namespace
