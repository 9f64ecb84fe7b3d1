// The trio offer through its popup: the tier's three packs, one purchase per opening granted
// through its record, the codes its owner hears, and the video's scratch card.
#include "bridge/LocalAds.h"
#include "engine/MessageBox.h"
#include "store/OfferFixture.h"
#include "store/TrioOfferLayer.h"

namespace {

// Plays the trio offer popup by taps and checks the result in the player's record, the purchase
// events, the codes its owner hears and the uploads sent. Purchases are answered by the local
// store plug-in and videos by the local ads. Both can hold their answer back, which lets a test
// close the popup before the answer comes. A test opens the popup through openTrio, taps, then
// steps frames until the answer is handled and the popup has closed. The record and the events
// belong to the fixture, so a test with several purchases must reset them between cases.
class TrioOfferTest : public storetest::OfferTest {
protected:
    void SetUp() override {
        OfferTest::SetUp();
        bridge::LocalAds* ads = bridge::LocalAds::getInstance();
        ads->reset();
        // The local ads answer through the native entry point of the activity, with null for the
        // environment and the class, so a reward takes the route from the callback to the record
        // and not a shortcut.
        ads->install(kAppActivityClass, [](int kind) {
            Java_com_quenara_slots_AppActivity_nativeRewardedVideoCallback(nullptr, nullptr, kind);
        });
        ads->setOutcome(bridge::VideoOutcome::Watched);
        // The list of shown boxes is global; without this the count of two in the video test would
        // include boxes of earlier tests.
        engine::clearShownMessageBoxes();
    }
    void TearDown() override {
        bridge::LocalAds::getInstance()->reset();
        OfferTest::TearDown();
    }

    // closeCode is what the owner hears when the popup closes without a purchase. The owner is set
    // before the popup is shown and may be null.
    TrioOfferLayer* openTrio(int closeCode = 0, ActionDelegate* owner = nullptr) {
        TrioOfferLayer* trio = TrioOfferLayer::create(closeCode);
        if (trio) trio->setOwner(owner);
        return show(trio);
    }
};

TEST_F(TrioOfferTest, TheTierShowsItsPacksAndAColumnGrantsCreditsVipPointsAndCardsOnce) {
    // The three "first" texts belong to the left column, whichever column is tapped; credits,
    // price, points, cards and label are those of the tapped one.
    struct Case {
        const char* name;
        double spent;
        int column;
        const char* firstCredits;
        const char* firstPrice;
        const char* firstBadge;
        double credits, price;
        int vipLevel, vipPoint, cards;
        const char* label;
    };
    // The tier changes at exactly 10.00 spent: 9.99 still shows 840,000 credits in the left
    // column, 10.00 shows 3,640,000.
    const Case cases[] = {
        {"9.99 spent, left", 9.99, 0, "840,000", "$ 14.99 BUY", "60%\nMore", 840000, 14.99, 0, 1500, 2, "new_offer_pack"},
        {"10.00 spent, left", 10.00, 0, "3,640,000", "$ 34.99 BUY", "180%\nMore", 3640000, 34.99, 0, 1500, 4,
         "Saled_Coin_Pack_11"},
        // 2,500 points: the first VIP level (2,000) and 500 over it.
        {"10.00 spent, right", 10.00, 2, "3,640,000", "$ 34.99 BUY", "180%\nMore", 21500000, 99.99, 1, 500, 12,
         "Saled_Coin_Pack_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record makes the totals below absolute: the first case ends with 840,000 credits
        // and 9.99 + 14.99 = 24.98 spent.
        record = GameData{};
        record.totalMoneySpent = c.spent;
        events.clear();
        storetest::RecordingOwner owner;
        TrioOfferLayer* trio = openTrio(0, &owner);
        ASSERT_NE(trio, nullptr);
        EXPECT_EQ(TrioOfferLayer::getInstance(), trio);
        EXPECT_TRUE(shows(trio->popup, c.firstCredits));
        EXPECT_TRUE(shows(trio->buyButtons[0], c.firstPrice));
        EXPECT_TRUE(shows(trio->popup, c.firstBadge));

        ASSERT_TRUE(tap(trio->buyButtons[c.column]));
        // The choice is read right after the tap, since the popup is gone once the frames below
        // have run and trio must not be used then.
        EXPECT_DOUBLE_EQ(trio->chosenCredits, c.credits);
        EXPECT_EQ(trio->pendingScratchCards, c.cards);
        ASSERT_TRUE(settle());
        harness.stepSeconds(1.0);

        EXPECT_DOUBLE_EQ(record.credits, c.credits);
        EXPECT_EQ(record.vipLevel, c.vipLevel);
        EXPECT_EQ(record.vipPoint, c.vipPoint);
        EXPECT_EQ(record.scratchCount, c.cards);
        EXPECT_EQ(record.purchaseTimes, 1);
        EXPECT_DOUBLE_EQ(record.totalMoneySpent, c.spent + c.price);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].label, c.label);
        EXPECT_DOUBLE_EQ(events[0].price, c.price);
        EXPECT_EQ(events[0].amount, static_cast<int>(c.credits));
        EXPECT_EQ(code(), 0);
        EXPECT_EQ(open<TrioOfferLayer>(), 0);
        EXPECT_EQ(TrioOfferLayer::getInstance(), nullptr);
        EXPECT_EQ(owner.codes, std::vector<int>{kActionClose});  // after a purchase, whatever the close code
    }
}

TEST_F(TrioOfferTest, ClosingTellsTheOwnerTheCloseCodeAndGrantsNothing) {
    struct Case {
        int closeCode;
        bool owned;
        bridge::PluginOutcome outcome;  // of a purchase tapped first; Succeed: the close button instead
    };
    for (const Case c : {Case{2, true, bridge::PluginOutcome::Succeed}, Case{0, true, bridge::PluginOutcome::Cancel},
                         Case{2, true, bridge::PluginOutcome::Fail}, Case{0, false, bridge::PluginOutcome::Succeed}}) {
        // The owner must hear exactly one code. A cancelled or failed purchase closes the popup
        // with its close code, 0 or 2 here, and not with the code of a purchase.
        SCOPED_TRACE(c.closeCode);
        storetest::RecordingOwner owner;
        TrioOfferLayer* trio = openTrio(c.closeCode, c.owned ? &owner : nullptr);
        if (c.outcome == bridge::PluginOutcome::Succeed) {
            ASSERT_TRUE(tap(trio->closeButton));
        } else {
            // The outcome stays set for later cases. The last one uses the close button and so
            // never reaches the store.
            store()->setPurchaseOutcome(c.outcome);
            ASSERT_TRUE(tap(trio->buyButtons[1]));
        }
        harness.stepSeconds(1.0);
        EXPECT_EQ(open<TrioOfferLayer>(), 0);
        EXPECT_EQ(owner.codes, c.owned ? std::vector<int>{c.closeCode} : std::vector<int>{});
        EXPECT_DOUBLE_EQ(record.credits, 0);
        EXPECT_EQ(record.scratchCount, 0);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(TrioOfferTest, OnlyTheFirstBuyTapStartsAPurchaseAndItIsGrantedAfterClose) {
    // The store keeps its answer until deliverHeld, so the purchase is still open during the taps
    // and the close that follow.
    store()->setDelivery(bridge::PluginDelivery::Held);
    TrioOfferLayer* trio = openTrio();
    ASSERT_TRUE(tap(trio->buyButtons[0]));
    // Each tap must land on its button, the first one included, yet the store's list still holds a
    // single purchase.
    for (engine::MenuItemSprite* button : trio->buyButtons) ASSERT_TRUE(tap(button));
    EXPECT_EQ(store()->purchases(), std::vector<std::string>{"new_offer_pack"});

    ASSERT_TRUE(tap(trio->closeButton));
    harness.stepSeconds(1.0);
    EXPECT_EQ(open<TrioOfferLayer>(), 0);
    // The popup no longer exists here, so the grant cannot depend on it. The record had nothing
    // spent, hence the lower tier's left pack: 840,000 credits for 14.99.
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 840000);
    EXPECT_EQ(record.vipPoint, 1500);
    EXPECT_EQ(record.scratchCount, 2);
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 14.99);
}

TEST_F(TrioOfferTest, EachWatchedVideoIsOneScratchCardAlsoAfterThePopupClosed) {
    TrioOfferLayer* trio = openTrio();
    // The counter is compared by difference, because only the uploads after this point matter.
    const unsigned long saves = profileUploadsSent;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tap(trio->videoButton));
        frames(2);
    }
    EXPECT_EQ(record.scratchCount, 2);
    EXPECT_EQ(profileUploadsSent, saves + 2);
    EXPECT_EQ(TrioOfferLayer::getInstance(), trio);
    ASSERT_EQ(engine::shownMessageBoxes().size(), 2u);
    EXPECT_EQ(engine::shownMessageBoxes()[0].message, "You got 1 scratcher successfully.");
    EXPECT_EQ(engine::shownMessageBoxes()[0].title, "Reward");

    // The video's answer comes after the player closed the popup: its card is granted, once.
    bridge::LocalAds::getInstance()->setDelivery(bridge::PluginDelivery::Held);
    ASSERT_TRUE(tap(trio->videoButton));
    trio->closeAction(nullptr);
    harness.stepSeconds(1.0);
    EXPECT_EQ(TrioOfferLayer::getInstance(), nullptr);
    bridge::LocalAds::getInstance()->deliverHeld();
    frames(2);
    // The late answer adds the third card, 2 + 1, and the third save since the counter was read.
    EXPECT_EQ(record.scratchCount, 3);
    EXPECT_EQ(profileUploadsSent, saves + 3);
    // A repeated answer, or one nobody asked for, gives nothing.
    AdsManager::RewardVideoCallback(kRewardVideoTrioOffer);
    EXPECT_EQ(record.scratchCount, 3);
}

}  // namespace
