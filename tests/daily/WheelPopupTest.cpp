// The multiplier wheel over a screen: its close pays the waiting win once with the flag's extra
// (also after a second tap and a late purchase failure); the video doubles the waiting win once;
// the bought spin must be taken, multiplies the win and is not given again by a video; the offer's
// purchase turns into the spin, and a pack bought after the offer closed is still granted by the
// purchase handling; the draws go on from the seeded generator.
#include <set>

#include "bridge/LocalAds.h"
#include "catalogue/Helpers.h"
#include "daily/WheelPopup.h"
#include "daily/WheelRules.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "slot/features/ResultsShow.h"
#include "store/AdsManager.h"
#include "store/StoreFixture.h"

namespace {

// Opens the popup on a plain layer over a running scene, with a seeded generator, a million
// credits, a local store and videos that report as watched. The waiting win lives in
// `record.totalWin`: videos and spins change it there, and closing moves it into `record.credits`.
// Tests therefore check the win before the close and the credits after it.
class WheelPopupTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Random::seed(77);
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        record.credits = 1000000;
        AdsManager::resetRewardVideos();
        bridge::LocalAds::getInstance()->reset();
        // Passes the local video's kind to the native callback used on the device, so a reward
        // takes the full path through AdsManager to the popup.
        bridge::LocalAds::getInstance()->install(kAppActivityClass, [](int kind) {
            Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(nullptr, nullptr, kind);
        });
        bridge::LocalAds::getInstance()->setOutcome(bridge::VideoOutcome::Watched);
        engine::clearShownMessageBoxes();
        engine::Scene* scene = engine::Scene::create();
        screen = engine::Layer::create();
        scene->addChild(screen);
        harness.runScene(scene);
    }
    void TearDown() override {
        // The recorded misses are judged first, while the manifest they were checked against is
        // still loaded.
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        bridge::LocalAds::getInstance()->reset();
        AdsManager::resetRewardVideos();
        StoreTest::TearDown();
    }

    // The waiting win is put into the record before the popup is created, because the popup is
    // given the same amount to show and both must agree from the start.
    WheelPopup* open(WheelPopupType type, double win, bool flag = true) {
        record.totalWin = win;
        WheelPopup* popup = WheelPopup::create(type, win, flag);
        screen->addChild(popup, 100);
        frames();
        return popup;
    }
    bool tap(engine::Node* button) { return button && harness.tap(button); }

    // Owned by the scene; the fixture keeps a plain pointer to it. A results popup that follows a
    // close is expected on this layer too.
    engine::Layer* screen = nullptr;
    engine::PlaceholderMissRecorder misses;
};

TEST_F(WheelPopupTest, TheClosePaysTheWaitingWinOnceWithTheFlagsExtra) {
    // The flag decides whether the win is also added to `wildCredit`: 250,000 with the flag adds
    // 250,000 there, without it 0. The zero win has no count-up to wait for.
    const struct {
        double win;
        bool flag;
    } cases[] = {{250000, true}, {250000, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.win) + (c.flag ? " flag set" : " flag clear"));
        // Credits carry over from case to case, so each round compares against its own starting
        // values.
        const double credits = record.credits;
        const int wild = record.wildCredit;
        // The reference keeps the popup alive after it leaves the screen, so the late call and the
        // checks below still have a valid object.
        engine::RefPtr<WheelPopup> popup(open(kWheelPopupFromSpin, c.win, c.flag));
        EXPECT_EQ(WheelPopup::getInstance(), popup.get());
        if (c.win > 0) {
            // The buttons wait for the count-up.
            harness.stepSeconds(2.5);
            // The tap may or may not reach the disabled button; what matters is that the popup has
            // not begun to close. After 0.6 s more, 3.1 s in all, the count-up is over.
            EXPECT_FALSE(tap(popup->closeButton) && popup->isClosing());
        }
        harness.stepSeconds(0.6);
        EXPECT_EQ(popup->winLabel->getString(), numberWithCommas(c.win));
        ASSERT_TRUE(popup->closeButton->isEnabled());
        ASSERT_TRUE(tap(popup->closeButton));
        // A second tap and a failure report arrive while the popup is closing. Neither may pay
        // again, so the credits grow by the win just once.
        tap(popup->closeButton);
        popup->closeAction(nullptr);  // a late purchase failure
        harness.stepSeconds(1);
        EXPECT_DOUBLE_EQ(record.credits, credits + c.win);
        EXPECT_EQ(record.wildCredit - wild, c.flag ? static_cast<int>(c.win) : 0);
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_EQ(WheelPopup::getInstance(), nullptr);
    }
}

TEST_F(WheelPopupTest, TheVideoDoublesTheWaitingWinOnceMidCountUpAndItsButtonGoes) {
    engine::RefPtr<WheelPopup> popup(open(kWheelPopupFromSpin, 250000));
    // One second in, the label is between 0 and the win, so the reward must move the target of a
    // count-up already under way.
    harness.stepSeconds(1);
    ASSERT_GT(popup->shownValue, 0);
    ASSERT_LT(popup->shownValue, 250000);
    ASSERT_TRUE(tap(popup->doubleButton));
    frames(2);
    EXPECT_TRUE(popup->videoRewarded());
    EXPECT_DOUBLE_EQ(record.totalWin, 500000);
    EXPECT_DOUBLE_EQ(popup->targetValue, 500000);
    EXPECT_EQ(popup->doubleButton, nullptr);
    ASSERT_EQ(engine::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::shownMessageBoxes()[0].message, "You got double win successfully.");
    // Another reward changes nothing.
    popup->AfterWatchRewardVideo();
    AdsManager::RewardVideoCallback(kRewardVideoWheelPopup);
    EXPECT_DOUBLE_EQ(record.totalWin, 500000);
    // The count-up toward the doubled target gets its full time again before the label and the
    // close button are tried.
    harness.stepSeconds(3.1);
    EXPECT_EQ(popup->winLabel->getString(), "500,000");
    ASSERT_TRUE(tap(popup->closeButton));
    harness.stepSeconds(1);
    EXPECT_DOUBLE_EQ(record.credits, 1000000 + 500000);
    // One request in total: the later rewards were reported without the player asking for another
    // video.
    EXPECT_EQ(bridge::LocalAds::getInstance()->requests(), std::vector<int>{kRewardVideoWheelPopup});
}

TEST_F(WheelPopupTest, TheBoughtSpinMustBeTakenMultipliesTheWinAndNoVideoGivesItAgain) {
    engine::RefPtr<WheelPopup> popup(open(kWheelPopupFromOffer, 100000));
    const int target = popup->targetIndex;
    // The wheel stops at a fixed place, segment 2, and the drawn value is put there. The draw thus
    // decides the labels' layout and not the angle of the turn.
    EXPECT_EQ(_wheelArray[2], target);
    harness.stepSeconds(3.1);
    EXPECT_TRUE(popup->spinButton->isEnabled());
    // Closing is locked even after the count-up, because the player has paid for a spin that has
    // not been taken.
    EXPECT_FALSE(popup->closeButton->isEnabled());
    tap(popup->closeButton);
    EXPECT_FALSE(popup->isClosing());

    ASSERT_TRUE(tap(popup->spinButton));
    EXPECT_TRUE(popup->isTurning());
    // The turn ends between 7.0 and 7.2 s, so the popup is checked on both sides of that moment.
    harness.stepSeconds(7.0);
    EXPECT_TRUE(popup->isTurning());
    harness.stepSeconds(0.2);
    // The final angle of 3,195 degrees is eight full turns, 2,880, plus 315, which is 45 short of
    // a ninth.
    ASSERT_FALSE(popup->isTurning());
    // 3,195 degrees: segment 2 (at 45 degrees) under the pointer.
    EXPECT_NEAR(popup->wheel->getRotation(), 3195, 1e-2);
    // The value is a gain on top of the win, hence the 1: an entry of 0.5 would turn 100,000 into
    // 150,000.
    const double multiplied = (percentValues[target] + 1) * 100000;
    EXPECT_DOUBLE_EQ(record.totalWin, multiplied);
    EXPECT_DOUBLE_EQ(record.wheelPopupResult, multiplied);
    // The larger win starts a new count-up, and the close button waits for it again.
    EXPECT_FALSE(popup->closeButton->isEnabled());
    harness.stepSeconds(3.1);
    EXPECT_TRUE(popup->closeButton->isEnabled());
    EXPECT_FALSE(popup->spinButton->isEnabled());

    // A video after the spin doubles the win and gives no second spin.
    ASSERT_TRUE(tap(popup->doubleButton));
    frames(2);
    harness.stepSeconds(3.1);
    // The video doubles the win after the multiplication, so both effects apply. The spin button
    // stays off, since the bought spin has been used.
    EXPECT_DOUBLE_EQ(record.totalWin, 2 * multiplied);
    EXPECT_FALSE(popup->spinButton->isEnabled());
    EXPECT_TRUE(popup->closeButton->isEnabled());
    tap(popup->spinButton);
    EXPECT_FALSE(popup->isTurning());

    ASSERT_TRUE(tap(popup->closeButton));
    harness.stepSeconds(1);
    EXPECT_DOUBLE_EQ(record.credits, 1000000 + 2 * multiplied);
    // The results popup shows it over the screen.
    ASSERT_NE(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(ResultsShow::mInstance->getParent(), screen);
    EXPECT_DOUBLE_EQ(ResultsShow::mInstance->win, 2 * multiplied);
}

TEST_F(WheelPopupTest, TheOffersPurchaseBecomesTheSpinAndThePackIsGrantedOnceByThePurchaseHandling) {
    engine::RefPtr<WheelPopup> first(open(kWheelPopupFromSpin, 300000));
    harness.stepSeconds(3.1);
    // In this popup SPIN does not turn the wheel: it closes the popup and opens the offer, which
    // takes over the waiting win unpaid.
    ASSERT_TRUE(tap(first->spinButton));
    harness.stepSeconds(1);
    EXPECT_EQ(first->getParent(), nullptr);
    WheelPopup* offer = WheelPopup::getInstance();
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->type, kWheelPopupRespin);
    EXPECT_DOUBLE_EQ(record.credits, 1000000);  // nothing paid by the way
    const double pack = offer->packCredits;
    EXPECT_TRUE(offer->packIndex == 2 || offer->packIndex == 3);
    EXPECT_DOUBLE_EQ(pack, multiWheelPacks[offer->packIndex].credits);

    ASSERT_TRUE(tap(offer->buyButton));
    tap(offer->buyButton);  // a second tap starts nothing
    ASSERT_TRUE(settle());
    harness.stepSeconds(1);
    // The credits rise by the pack alone; the win of 300,000 moves on into the new popup, where it
    // becomes the spin's stake.
    EXPECT_DOUBLE_EQ(record.credits, 1000000 + pack);
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_EQ(store()->purchases().size(), 1u);
    WheelPopup* spin = WheelPopup::getInstance();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->type, kWheelPopupFromOffer);
    EXPECT_DOUBLE_EQ(spin->targetValue, 300000);
}

TEST_F(WheelPopupTest, AnOfferClosedBeforeItsPurchaseEndedPaysTheWinAndThePackStillComes) {
    // In the first row the offer is closed by hand while its purchase is still open, and the pack
    // comes anyway. In the other two the purchase ends without success, which closes the offer and
    // pays the win without a pack.
    const struct {
        bridge::PluginOutcome outcome;
        bool closeFirst;
        double pack;  // credits the purchase brings
    } cases[] = {{bridge::PluginOutcome::Succeed, true, 1}, {bridge::PluginOutcome::Fail, false, 0},
                 {bridge::PluginOutcome::Cancel, false, 0}};
    for (const auto& c : cases) {
        const double credits = record.credits;
        engine::RefPtr<WheelPopup> offer(open(kWheelPopupRespin, 200000));
        const double pack = c.pack * offer->packCredits;
        store()->setPurchaseOutcome(c.outcome);
        // Held back until deliverHeld(), so that the close can happen between the tap on BUY and
        // the purchase's end.
        store()->setDelivery(bridge::PluginDelivery::Held);
        ASSERT_TRUE(tap(offer->buyButton));
        if (c.closeFirst) {
            ASSERT_TRUE(tap(offer->closeButton));
        }
        store()->deliverHeld();
        ASSERT_TRUE(settle());
        harness.stepSeconds(1);
        // The win of 200,000 is paid in each case, whatever the purchase did; `pack` is the full
        // amount in the first row and 0 in the others.
        EXPECT_DOUBLE_EQ(record.credits, credits + 200000 + pack);
        EXPECT_EQ(offer->getParent(), nullptr);
        EXPECT_EQ(WheelPopup::getInstance(), nullptr);
        // A completion reported to the closed offer changes nothing.
        offer->purchaseItems();
        frames();
        EXPECT_EQ(WheelPopup::getInstance(), nullptr);
    }
}

TEST_F(WheelPopupTest, PopupsOpenedInTheSameSecondDrawFromTheSeededGenerator) {
    // With the clock standing still, a generator seeded anew from the time for each popup would
    // draw the same value twelve times.
    engine::Clock::setFixed(1700000000.0);
    std::set<int> drawn;
    for (int i = 0; i < 12; ++i) {
        engine::RefPtr<WheelPopup> popup(WheelPopup::create(kWheelPopupFromSpin, 1000, true));
        drawn.insert(popup->targetIndex);
    }
    // Two different values are enough to show that the draws move on; more would depend too much
    // on the seed.
    EXPECT_GT(drawn.size(), 1u);
}

}  // namespace
