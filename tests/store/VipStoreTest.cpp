// The VIP store: the totals its rows show and grant by VIP level, what one purchase brings, one
// purchase at a time, the closes that open the purchase-cancel offer (a pending purchase is still
// granted once, by its own record), and the monthly card granted once while the store is open.
#include "catalogue/CommonUtiles.h"
#include "store/VipFixture.h"

namespace {

class VipStoreTest : public viptest::VipTest {
protected:
    // The result may be null, so callers assert on it before they tap anything.
    VipOfferLayer* openStore() {
        VipOfferLayer* vip = open(VipOfferLayer::create());
        if (vip) vip->setOwner(host);
        return vip;
    }

    // Taps row i and BUY.
    void buy(VipOfferLayer* vip, int i) {
        // The row tap comes first because BUY purchases the selected pack, which is pack 2 until a
        // row is tapped.
        tap(row(vip, i));
        tap(vip->buyButton);
    }

    // Frames until the store has left the host (its close animation), at most two seconds.
    bool closed() {
        // Once this returns true the layer has left the host, so tests read the store's fields
        // before they call it.
        for (int f = 0; f < 120 && host->child<VipOfferLayer>(); ++f) frames();
        return host->child<VipOfferLayer>() == nullptr;
    }
};

// The factor is a float. 1.15f lies slightly below 1.15, so 21,250,000 becomes 24,437,499.49 and
// shows as 24,437,499; 1.35f lies slightly above 1.35, so 28,687,500.51 shows as 28,687,501. A row
// shows the nearest whole number, but the grant keeps the fraction.
TEST_F(VipStoreTest, EachRowShowsAndGrantsItsCreditsByTheSinglePrecisionFactorOfTheClampedLevel) {
    const struct {
        int vipLevel;
        int row;
        const char* shown;
        double granted;
        const char* title;
    } cases[] = {
        {0, 0, "21,250,000", 21250000, "STORE REWARDS LEVEL 1"},
        {1, 0, "24,437,499", 24437499.49336052, "STORE REWARDS LEVEL 2"},
        {1, 5, "149,270", 149269.99690532684, "STORE REWARDS LEVEL 2"},
        {2, 0, "28,687,501", 28687500.50663948, "STORE REWARDS LEVEL 3"},
        {12, 0, "63,750,000", 63750000, "STORE REWARDS LEVEL 10"},  // the server's level past the top: 9's
        {-1, 0, "21,250,000", 21250000, "STORE REWARDS LEVEL 1"},   // below 0: 0's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vipLevel) + " row " + std::to_string(c.row));
        // The record lives on from case to case, and buying row 0 brings enough points to raise
        // the level. Level and points are therefore set again before the store opens, and credits
        // start at 0 so that the balance equals one grant.
        record.credits = 0;
        record.vipLevel = c.vipLevel;
        record.vipPoint = 0;
        host->heard.clear();
        events.clear();
        VipOfferLayer* vip = openStore();
        ASSERT_NE(vip, nullptr);
        EXPECT_FALSE(drawn(c.title).empty());
        EXPECT_EQ(total(vip, c.row), c.shown);
        buy(vip, c.row);
        ASSERT_TRUE(settle());
        // The grant follows the level held before the purchase: in the first case it is
        // 21,250,000, although the pack's points then lift level 0 to 2.
        EXPECT_DOUBLE_EQ(record.credits, c.granted);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].label, vipOfferPacks[c.row].productId);
        EXPECT_DOUBLE_EQ(events[0].price, vipOfferPacks[c.row].price);
        // The event's amount is cut, not rounded: 149,269.997 shows as 149,270 but is reported as
        // 149,269.
        EXPECT_EQ(events[0].amount, static_cast<int>(c.granted));
        ASSERT_TRUE(closed());
        EXPECT_EQ(host->heard, std::vector<int>{kActionClose});
        // The list is not cleared between cases, so only its last entry speaks for this one.
        EXPECT_EQ(host->added.back(), "VipOfferLayer 100");  // no purchase-cancel offer after a purchase
    }
}

TEST_F(VipStoreTest, APurchaseBringsItsPointsOneScratchCardAndWritesNoResultCode) {
    // Code 7 is put in first, so that the check after the purchase can tell an untouched code from
    // a newly written one.
    CommonUtiles::checkNotification(7);
    record.scratchCount = 4;
    VipOfferLayer* vip = openStore();
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->selectedPack, 2);
    buy(vip, 0);
    ASSERT_TRUE(settle());
    // 15,000 points: 2,000 to EMERALD, 10,000 to GOLD, 3,000 left.
    EXPECT_EQ(record.vipLevel, 2);
    EXPECT_EQ(record.vipPoint, 3000);
    EXPECT_EQ(record.scratchCount, 5);
    EXPECT_EQ(record.sessionScratchPurchases, 0);  // a card given with the pack, not one bought
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 99.99);
    EXPECT_EQ(code(), 7);
    EXPECT_EQ(uploads(), 1u);
    // This is still the total at level 0; worked out again at the new level 2 it would be about
    // 28,687,500.
    EXPECT_DOUBLE_EQ(vip->chosenCredits, 21250000);
    EXPECT_TRUE(vip->closing);
}

TEST_F(VipStoreTest, OnePurchaseAtATimeAndTheFirstPackIsGrantedAndLabelled) {
    // Held delivery keeps the first purchase pending until deliverHeld(), so the next two BUY taps
    // fall inside it.
    store()->setDelivery(bridge::PluginDelivery::Held);
    VipOfferLayer* vip = openStore();
    ASSERT_NE(vip, nullptr);
    tap(vip->buyButton);  // the default row 2
    tap(vip->buyButton);
    buy(vip, 0);
    // A row tap still moves the selection while a purchase is pending; it is the further purchase
    // that is refused.
    EXPECT_EQ(vip->selectedPack, 0);
    EXPECT_EQ(store()->purchases(), std::vector<std::string>{"Saled_Coin_Pack_5"});
    // The credits belong to the pending pack 2, not to the row 0 now selected, whose total is
    // 21,250,000.
    EXPECT_DOUBLE_EQ(vip->chosenCredits, 2875000);
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 2875000);
    // 500 points fall short of the 2,000 the first step up takes, so they stay as points.
    EXPECT_EQ(record.vipPoint, 500);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Saled_Coin_Pack_5");
    ASSERT_TRUE(closed());
    EXPECT_EQ(host->heard, std::vector<int>{kActionClose});
}

TEST_F(VipStoreTest, CloseFailureAndCloseWhilePendingOpenTheCancelOfferAndThePendingPackIsGrantedOnce) {
    // The purchase-cancel offer is open when a pending success comes: it must not hear of it.
    int offerToken = 0;
    int offerTold = 0;
    enum class How { CloseButton, Fail, Cancel, CloseWhilePending };
    // CloseWhilePending has to stay last: credits are reset for each way, but purchaseTimes is
    // not, and the other three expect it to be 0.
    for (How how : {How::CloseButton, How::Fail, How::Cancel, How::CloseWhilePending}) {
        SCOPED_TRACE(static_cast<int>(how));
        host->added.clear();
        host->heard.clear();
        record.credits = 0;
        // Only Fail and Cancel change the outcome. CloseButton never buys, so its Succeed goes
        // unused, and the success of CloseWhilePending is held until the store has gone.
        store()->setPurchaseOutcome(how == How::Fail     ? bridge::PluginOutcome::Fail
                                                          : how == How::Cancel ? bridge::PluginOutcome::Cancel
                                                                               : bridge::PluginOutcome::Succeed);
        store()->setDelivery(how == How::CloseWhilePending ? bridge::PluginDelivery::Held
                                                                                  : bridge::PluginDelivery::NextFrame);
        VipOfferLayer* vip = openStore();
        ASSERT_NE(vip, nullptr);
        if (how == How::CloseButton) {
            tap(vip->closeButton);
        } else {
            tap(vip->buyButton);
            if (how == How::CloseWhilePending) tap(vip->closeButton);
        }
        ASSERT_TRUE(closed());
        EXPECT_EQ(host->heard, std::vector<int>{kActionClose});
        EXPECT_EQ(host->added, (std::vector<std::string>{"VipOfferLayer 100", "SpecialOfferLayer 3 100"}));
        if (how == How::CloseWhilePending) {
            // The counting callback is registered before the held success is delivered. If the
            // success were routed to the screen now set, offerTold would rise above 0.
            LStoreManager::setScreen(PurchaseScreen::SpecialOffer, &offerToken,
                                     {[&](const PendingPurchase&) { ++offerTold; }, nullptr});
            store()->deliverHeld();
        }
        ASSERT_TRUE(settle());
        EXPECT_DOUBLE_EQ(record.credits, how == How::CloseWhilePending ? 2875000 : 0);
        EXPECT_EQ(record.purchaseTimes, how == How::CloseWhilePending ? 1 : 0);
        EXPECT_EQ(offerTold, 0);
        // A late success must not make the departed store report a second close.
        EXPECT_EQ(host->heard.size(), 1u);
    }
}

TEST_F(VipStoreTest, TheMonthlyCardWhileTheStoreIsOpenIsGrantedOnceAndClosesIt) {
    VipOfferLayer* vip = openStore();
    ASSERT_NE(vip, nullptr);
    // The success goes straight to the manager with no BUY tap, so the store has chosen no pack
    // and its chosenCredits stays 0.
    manager()->onPurchaseSucceeded(success("quenara_monthly_card_1", "card-1"));
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 5000000);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 4.99);
    EXPECT_EQ(record.scratchCount, 1);
    EXPECT_EQ(record.mixCardPurchased, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Monthly Card");
    EXPECT_EQ(events[0].amount, 5000000);
    EXPECT_DOUBLE_EQ(vip->chosenCredits, 0);
    ASSERT_TRUE(closed());
    EXPECT_EQ(host->heard, std::vector<int>{kActionClose});
    EXPECT_EQ(host->added, std::vector<std::string>{"VipOfferLayer 100"});
}

}  // namespace
