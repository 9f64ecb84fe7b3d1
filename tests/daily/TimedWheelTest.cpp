// The lobby's timed wheel: its wait, the chests' draws, the prize of the lit markers, a whole game
// with its doubled win, and the respin that stays pending until its doubled spin is paid.
#include <gtest/gtest.h>

#include <cmath>

#include "bridge/LocalAds.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/WheelLayerNew.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "state/CreditLedger.h"
#include "store/AdsManager.h"
#include "store/Iap_Manager.h"
#include "store/StoreFixture.h"

namespace {

using engine::UserDefault;

// Runs the wheel above a plain lobby scene with every outside influence pinned: a fixed clock, a
// seeded generator, and local video ads that report as watched. Tests drive it by tapping buttons
// and stepping frames, then compare three records: the credits in `record`, the stored timer keys,
// and `bookings`, which the credit listener fills. The helpers follow the pages: 0 welcome, 1
// chests, 2 spin, 3 result, 4 waiting.
class TimedWheelTest : public storetest::StoreTest {
protected:
    // The manifest is loaded before a scene exists, so that names looked up while building one can
    // be found. The clock starts on a whole second, and credits start at 1,000 so that totals read
    // as 1,000 plus what was paid.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Random::seed(99);
        engine::Clock::setFixed(1800000000.0);
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        record.credits = 1000;
        AdsManager::resetRewardVideos();
        bridge::LocalAds::getInstance()->reset();
        // Feeds the outcome of a local video into the same native callback that the Android
        // activity calls. The JNI environment and class are null here, so just the video's kind
        // carries information.
        bridge::LocalAds::getInstance()->install(kAppActivityClass, [](int kind) {
            Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(nullptr, nullptr, kind);
        });
        bridge::LocalAds::getInstance()->setOutcome(bridge::VideoOutcome::Watched);
        engine::clearShownMessageBoxes();
        // Credits booked from other sources are dropped, so the size of `bookings` counts payments
        // by the wheel alone. The lambda holds `this`, which is why TearDown must clear the
        // listener before the fixture goes.
        setCreditBookingListener([this](double amount, kCreditAddFromType from, double extra) {
            if (from == kCreditAddFromTimeQuestWheel) bookings.push_back({amount, extra});
        });
        // The wheel is pushed as a scene of its own, so something must already be running below it
        // to return to when it closes.
        engine::Scene* lobby = engine::Scene::create();
        lobby->addChild(engine::Layer::create());
        harness.runScene(lobby);
        harness.step();
    }
    void TearDown() override {
        // Checked before the manifest is cleared, since later lookups could no longer be judged
        // against it.
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        setCreditBookingListener(nullptr);
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        bridge::LocalAds::getInstance()->reset();
        AdsManager::resetRewardVideos();
        engine::Clock::useRealTime();
        StoreTest::TearDown();
    }

    static UserDefault* prefs() { return UserDefault::getInstance(); }
    // The game is due: the first start long ago, no game played.
    void makeDue() { prefs()->setDoubleForKey("game_first_start_time", engine::Clock::now() - 10000); }

    // The instance is read after two frames, once the pushed scene has had time to come up. Tests
    // use it again after closing, where null shows that the wheel is gone.
    WheelLayerNew* open() {
        harness.director()->pushScene(WheelLayerNew::createWheelScene());
        harness.step(2);
        return WheelLayerNew::mInstance;
    }
    // False when the current page has no button of that kind, so a missing button fails the
    // caller's assertion instead of crashing the tap.
    bool tapKind(WheelLayerNew* w, int kind) {
        engine::MenuItem* button = w->buttonOf(kind);
        return button && harness.tap(button);
    }
    // Opens chests in order until an empty one, letting each diamond fly.
    void pickChests(WheelLayerNew* w) {
        // The 2.5 seconds let the diamond land, because chest taps are ignored while it flies. The
        // loop ends at the first empty chest or when the chests run out; the assertion after it
        // tells the two apart.
        for (size_t i = 0; i < w->chestAreas.size() && !w->foundEmpty; ++i) {
            ASSERT_TRUE(harness.tap(w->chestAreas[i]));
            harness.stepSeconds(2.5);
        }
        ASSERT_TRUE(w->foundEmpty);
    }
    // From the welcome page to the result page.
    void playToResult(WheelLayerNew* w) {
        // A game won by a respin opens straight on the chests, so the welcome step is taken only
        // when the wheel is on page 0. A failed ASSERT in a helper like this leaves the helper but
        // not the calling test.
        if (w->currentPage == 0) {
            ASSERT_TRUE(tapKind(w, WheelLayerNew::kNext));
        }
        ASSERT_EQ(w->currentPage, 1);
        pickChests(w);
        ASSERT_TRUE(tapKind(w, WheelLayerNew::kNext));
        ASSERT_EQ(w->currentPage, 2);
        ASSERT_TRUE(tapKind(w, WheelLayerNew::kStart));
        // The spin has no fixed number of frames here; the bound of 1,800 steps keeps a wheel that
        // never stops from hanging the test, and the page check below then fails.
        for (int i = 0; i < 60 * 30 && w->currentPage == 2; ++i) harness.step();
        ASSERT_EQ(w->currentPage, 3);
    }

    // One payment by the wheel. The extra is the game's multiplier as booked: 1 for a normal game,
    // 2 for a respin.
    struct Booking {
        double amount, extra;
    };
    std::vector<Booking> bookings;
    engine::PlaceholderMissRecorder misses;
};

TEST_F(TimedWheelTest, TheWaitStartsAtTheFirstStartAndThenAtTheLastGame) {
    const double now = engine::Clock::now();
    // A last game takes precedence over the first start: row three started 5,000 s ago yet still
    // waits 1,800 s. Row four leaves 1,800 - 1,799 = 1 s, and row five, 2,200 s overdue, gives 0
    // and not a negative wait.
    const struct { double firstStart, last, left; } cases[] = {
        {now, 0, 900},            // first launch: 900 s after the first start
        {now - 900, 0, 0},        // due
        {now - 5000, now, 1800},  // after a game: 1,800 s after it
        {now - 5000, now - 1799, 1},
        {now - 5000, now - 4000, 0},
    };
    for (const auto& c : cases) {
        prefs()->setDoubleForKey("game_first_start_time", c.firstStart);
        prefs()->setDoubleForKey("LAST_WHEEL_NEW_TIME", c.last);
        EXPECT_DOUBLE_EQ(WheelLayerNew::getTimeToSpin(), c.left) << c.firstStart - now << " " << c.last - now;
    }
    WheelLayerNew::resetTimer(false);  // whole seconds
    EXPECT_DOUBLE_EQ(prefs()->getDoubleForKey("LAST_WHEEL_NEW_TIME", 0), std::floor(engine::Clock::now()));
    // The cleared timer is read with a default of 1, so the 0 below must really have been stored
    // and cannot come from a missing key.
    WheelLayerNew::resetTimer(true);
    EXPECT_DOUBLE_EQ(prefs()->getDoubleForKey("LAST_WHEEL_NEW_TIME", 1), 0);
}

TEST_F(TimedWheelTest, TheLitMarkersPayTheSegmentsUnderThem) {
    // With `one` just marker 0 is lit, so stop k pays segment k by itself and carries that
    // segment's weight.
    bool one[8] = {true, false, false, false, false, false, false, false};
    bool all[8] = {true, true, true, true, true, true, true, true};
    for (int k = 0; k < 16; ++k) {
        EXPECT_FLOAT_EQ(WheelLayerNew::prizeForStop(one, k, 1), wh_rewards_new[k]) << k;
        EXPECT_FLOAT_EQ(WheelLayerNew::prizeForStop(one, k, 2), 2.0f * wh_rewards_new[k]) << k;
        // With eight markers lit a prize is a sum of segments, and the sixteen stops share just
        // two totals, 910,000 and 1,560,000.
        const float eight = WheelLayerNew::prizeForStop(all, k, 1);
        EXPECT_TRUE(eight == 910000 || eight == 1560000) << k << " " << eight;
        EXPECT_EQ(WheelLayerNew::stopWeight(one, k), wh_rewards_weight[k]);
    }
    // The draw walks the stops' weights: with marker 0 alone, c below 150 is stop 0, the last
    // unit of the weights (2,216) stop 15, nothing beyond.
    EXPECT_EQ(WheelLayerNew::stopForDraw(one, 0), 0);
    EXPECT_EQ(WheelLayerNew::stopForDraw(one, 149), 0);
    EXPECT_EQ(WheelLayerNew::stopForDraw(one, 150), 1);
    EXPECT_EQ(WheelLayerNew::stopForDraw(one, 2215), 15);
    EXPECT_EQ(WheelLayerNew::stopForDraw(one, 2216), -1);
    // The text is stacked one character per line: 1,000,000 shortens to 1M and 15,000 to 15K
    // before the breaks go in.
    EXPECT_EQ(WheelLayerNew::segmentText(1000000), "1\nM");
    EXPECT_EQ(WheelLayerNew::segmentText(15000), "1\n5\nK");
}

TEST_F(TimedWheelTest, TheFirstChestHoldsADiamondAndNextWaitsForAnEmptyOne) {
    makeDue();
    // Eight seeds, so that a diamond in the first chest is shown to be a rule and not the luck of
    // one draw.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        engine::Random::seed(seed);
        WheelLayerNew* w = open();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->currentPage, 0);
        ASSERT_TRUE(tapKind(w, WheelLayerNew::kNext));
        ASSERT_EQ(w->currentPage, 1);
        ASSERT_TRUE(tapKind(w, WheelLayerNew::kNext));
        EXPECT_EQ(w->currentPage, 1);  // no empty chest yet
        // A chest from the middle of the row: the diamond goes to whichever chest is opened first,
        // not to a fixed place.
        ASSERT_TRUE(harness.tap(w->chestAreas[5]));
        EXPECT_EQ(w->litCount(), 1) << seed;
        EXPECT_TRUE(w->animating);
        // The result of this tap is left unchecked; what counts is that chest 6 still shows its
        // closed picture afterwards.
        harness.tap(w->chestAreas[6]);  // ignored while the diamond flies
        EXPECT_TRUE(w->closedChests[6]->isVisible());
        harness.stepSeconds(2.5);
        EXPECT_FALSE(w->animating);
        pickChests(w);
        ASSERT_TRUE(tapKind(w, WheelLayerNew::kNext));
        EXPECT_EQ(w->currentPage, 2);
        w->onClose(nullptr);  // left before the spin: nothing paid, the timer as it was
        harness.step(3);
        EXPECT_EQ(WheelLayerNew::mInstance, nullptr);
    }
    // Eight games were left on the spin page, and none of them booked credits or started the wait.
    EXPECT_TRUE(bookings.empty());
    EXPECT_DOUBLE_EQ(prefs()->getDoubleForKey("LAST_WHEEL_NEW_TIME", 0), 0);
}

TEST_F(TimedWheelTest, AGamePaysTheLitMarkersAndDoubleWinPaysOnce) {
    makeDue();
    WheelLayerNew* w = open();
    ASSERT_NE(w, nullptr);
    playToResult(w);
    const int lit = w->litCount();
    // At least one marker is lit because the first chest opened holds a diamond.
    ASSERT_GE(lit, 1);
    // The prize is already booked when the result page appears, so COLLECT pays nothing more and
    // leaving there loses nothing.
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_DOUBLE_EQ(bookings[0].amount, w->prize);
    EXPECT_DOUBLE_EQ(bookings[0].extra, 1);
    EXPECT_DOUBLE_EQ(record.credits, 1000 + w->prize);
    // The wheel rests with its drawn stop under marker 0.
    EXPECT_NEAR(w->wheel->getRotation(), w->targetRotation, 0.01);
    EXPECT_DOUBLE_EQ(prefs()->getDoubleForKey("LAST_WHEEL_NEW_TIME", 0), std::floor(engine::Clock::now()));

    ASSERT_TRUE(tapKind(w, WheelLayerNew::kDoubleWin));
    harness.step(3);
    ASSERT_EQ(bookings.size(), 2u);
    // Doubling books the same prize a second time and not twice the prize, which brings the total
    // to 1,000 plus two prizes.
    EXPECT_DOUBLE_EQ(bookings[1].amount, w->prize);
    EXPECT_EQ(w->winLabel->getString(), numberWithCommas(2.0 * w->prize));
    EXPECT_EQ(w->buttonOf(WheelLayerNew::kDoubleWin), nullptr);  // its button goes
    w->AfterWatchRewardVideoForDoubleWin();                         // a repeated video pays nothing
    EXPECT_EQ(bookings.size(), 2u);
    EXPECT_DOUBLE_EQ(record.credits, 1000 + 2.0 * w->prize);

    ASSERT_TRUE(tapKind(w, WheelLayerNew::kCollect));
    EXPECT_EQ(w->currentPage, 4);
    harness.step();
    const std::string countdown = w->countdownLabel->getString();
    // The timer is stored in whole seconds, so the countdown may already have dropped by one when
    // the label is read.
    EXPECT_TRUE(countdown == formatCountdown(1800, ":") || countdown == formatCountdown(1799, ":")) << countdown;
    ASSERT_TRUE(tapKind(w, WheelLayerNew::kToLobby));
    harness.step(3);
    EXPECT_EQ(WheelLayerNew::mInstance, nullptr);
    EXPECT_EQ(bookings.size(), 2u);

    // Once the wait has run out TO LOBBY opens the welcome page instead of leaving.
    w = open();
    ASSERT_EQ(w->currentPage, 4);
    // The whole 1,800 s pass at once while page 4 stays open, so the button has to look at the
    // wait when it is tapped.
    engine::Clock::advance(1800);
    ASSERT_TRUE(tapKind(w, WheelLayerNew::kToLobby));
    EXPECT_EQ(w->currentPage, 0);
}

TEST_F(TimedWheelTest, ABoughtRespinSurvivesClosingAndPaysDoubleOnce) {
    prefs()->setDoubleForKey("game_first_start_time", engine::Clock::now() - 10000);
    // A game 60 s ago leaves 1,740 s to wait, so the wheel opens on page 4, where the respins are
    // offered.
    prefs()->setDoubleForKey("LAST_WHEEL_NEW_TIME", engine::Clock::now() - 60);
    WheelLayerNew* w = open();
    ASSERT_EQ(w->currentPage, 4);
    ASSERT_TRUE(tapKind(w, WheelLayerNew::kRespin));
    // The purchase has to finish before the page is read, since its completion is what starts the
    // doubled game.
    ASSERT_TRUE(settle());
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 1.99);
    ASSERT_EQ(w->currentPage, 1);
    EXPECT_FLOAT_EQ(w->multiplier, 2);
    EXPECT_DOUBLE_EQ(record.mixTotalWheelPurchase, 1);
    // Buying the respin also clears the timer; the default of 1 proves that the 0 was written.
    EXPECT_DOUBLE_EQ(prefs()->getDoubleForKey("LAST_WHEEL_NEW_TIME", 1), 0);

    // Left before the spin, and the purchase code cleared by another screen: still pending.
    w->onClose(nullptr);
    harness.step(3);
    // With the purchase code gone, the reopened wheel can learn of the paid respin only from what
    // was kept at the purchase, so the doubled game must not depend on that code.
    CommonUtiles::clearIAPNotification();
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentPage, 1);
    EXPECT_FLOAT_EQ(w->multiplier, 2);
    EXPECT_DOUBLE_EQ(record.mixTotalWheelPurchase, 1);  // counted once
    playToResult(w);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_DOUBLE_EQ(bookings[0].extra, 2);
    // The pending mark is cleared once the doubled spin is paid. The default of 9 tells a stored 0
    // from a missing key.
    EXPECT_EQ(prefs()->getIntegerForKey(kWheelRespinPendingKey, 9), 0);
    EXPECT_EQ(record.purchaseTimes, 1);
    ASSERT_TRUE(tapKind(w, WheelLayerNew::kCollect));
    harness.step(3);
    // With the mark gone, COLLECT leads to the waiting page and the multiplier falls back to 1.
    EXPECT_EQ(w->currentPage, 4);  // no second doubled game
    EXPECT_FLOAT_EQ(w->multiplier, 1);
}

TEST_F(TimedWheelTest, AWatchedRespinBooksNoPurchase) {
    prefs()->setDoubleForKey("game_first_start_time", engine::Clock::now() - 10000);
    prefs()->setDoubleForKey("LAST_WHEEL_NEW_TIME", engine::Clock::now() - 60);
    WheelLayerNew* w = open();
    ASSERT_EQ(w->currentPage, 4);
    // The free respin gives the same doubled game as the bought one, but reaches it through the
    // video callback, so the purchase counters and the money spent must stay at 0.
    ASSERT_TRUE(tapKind(w, WheelLayerNew::kFreeRespin));
    harness.step(3);
    EXPECT_EQ(w->currentPage, 1);
    EXPECT_FLOAT_EQ(w->multiplier, 2);
    EXPECT_EQ(record.purchaseTimes, 0);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 0);
    EXPECT_DOUBLE_EQ(record.mixTotalWheelPurchase, 0);
    playToResult(w);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_DOUBLE_EQ(bookings[0].extra, 2);
    EXPECT_NE(w->prize, 0);
}

}  // namespace
