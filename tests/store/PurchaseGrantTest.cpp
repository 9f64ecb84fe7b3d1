// What each kind of product grants, as the store's success or the Java activity's report
// completes it: credits, items, the price booked once, the purchase event, the profile saved and
// the result code written last.
#include <climits>
#include <functional>

#include "catalogue/CommonUtiles.h"
#include "store/Iap_Manager.h"
#include "store/StoreFixture.h"

namespace {

using storetest::PurchaseEvent;

// No row of the table below expects this value as a code of its own, so finding it afterwards
// means that the purchase wrote no code.
constexpr int kCodeBefore = 4242;  // the result code left by an earlier purchase

class PurchaseGrantTest : public storetest::StoreTest {};

// Runs each row as a purchase of its own on a fresh fixture: seed the record, buy, let the grant
// and its save finish, deliver whatever the store still holds, then compare the totals. A second
// grant from the late success would show in credits, price, purchase count, events and saves
// alike.
TEST_F(PurchaseGrantTest, EachProductGrantsItsGoodsBooksItsPriceOnceSavesAndWritesItsCodeLast) {
    struct Case {
        const char* name;
        // buyIAP takes a number one above the entry in iapProductIds: buyIAP(2) buys entry 1, coin
        // pack 6.
        std::function<void()> buy;  // run with the store succeeding next frame
        double credits;
        int scratchCards, spins, tickets;
        double spent;
        int purchases;
        // The amount is not always what was granted. For gold spins it is the new total: 5 spins
        // seeded plus 35 granted gives 40.
        std::vector<PurchaseEvent> events;  // label, price, amount
        // What the code holds depends on the product: the entry for coin pack 6 (1) and gold spins
        // (10), the coins for the promotional coin pack, the cards for the promotional scratch
        // pack. kCodeBefore marks the rows that leave the code alone.
        int code;
    };
    const double bank = 123456;
    const Case cases[] = {
        {"coin pack 6", [] { AdsManager::buyIAP(2); }, 30000000, 0, 0, 0, 99.99, 1, {{"Coin Pack 6", 99.99, 30000000}}, 1},
        {"promotional coin pack 4", [] { AdsManager::buyIAP(25); }, 200000000, 12, 0, 0, 19.99, 1,
         {{"500K Coins + 12 Free Scratchers", 19.99, 200000000}}, 200000000},
        {"promotional scratch pack 2", [] { AdsManager::buyIAP(31); }, 0, 30, 0, 0, 9.99, 1,
         {{"Get Promo Scratch 2", 9.99, 0}}, 30},
        {"gold spins", [] { AdsManager::buyIAP(11); }, 0, 0, 35, 0, 19.99, 1, {{"gold_spin", 19.99, 40}}, 10},
        {"lizard bank", [] { AdsManager::buyIAP(8, PurchaseScreen::Lobby); }, bank, 0, 0, 0, 2.99, 1,
         {{"Lizard Bank", 2.99, 123456}}, kCodeBefore},
        {"lizard bank, Java report",
         [] {
             store()->setDelivery(bridge::PluginDelivery::Held);  // the store's own answer does not come
             AdsManager::buyIAP(8, PurchaseScreen::Lobby);
             Java_com_quenara_slots_AppActivity_IAPResponseLizard(nullptr, nullptr);
         },
         bank, 0, 0, 0, 2.99, 1, {{"Lizard Bank", 2.99, 123456}}, 7},
        {"Java coin report 0", [] {
             // The purchase has to be open before the report, because a Java report with nothing
             // open grants nothing. This path pays the card's coins only, without the scratch card
             // and the code 0 that the store's own success brings.
             store()->setDelivery(bridge::PluginDelivery::Held);
             AdsManager::buyIAP(1);
             Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, 0);
         },
         5000000, 0, 0, 0, 4.99, 1, {{"Monthly Card", 4.99, 5000000}}, kCodeBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp for this test, so each row tears down first. The
        // SetUp of the last row is matched by the framework's closing TearDown.
        TearDown();
        SetUp();
        // The starting values are not zero, so a grant that overwrites a field instead of adding
        // to it fails the row.
        record = GameData{};
        record.credits = 1000;
        record.whSpins = 5;
        record.lizardBank = bank;
        CommonUtiles::checkNotification(kCodeBefore);
        // Read after the fixture is rebuilt and compared as a difference, so saves of earlier rows
        // don't count.
        const unsigned long savesBefore = profileUploadsSent;

        c.buy();
        frames(2);
        ASSERT_TRUE(settle());
        // The store's own success of a purchase the Java side reported comes late: it is the same
        // purchase, granted once.
        store()->deliverHeld();
        // Settled a second time, so that a wrong second grant would have landed before the checks.
        ASSERT_TRUE(settle());

        EXPECT_DOUBLE_EQ(record.credits, 1000 + c.credits);
        EXPECT_EQ(record.scratchCount, c.scratchCards);
        EXPECT_EQ(record.whSpins, 5 + c.spins);
        EXPECT_EQ(record.bofTickets, c.tickets);
        EXPECT_DOUBLE_EQ(record.totalMoneySpent, c.spent);
        EXPECT_EQ(record.purchaseTimes, c.purchases);
        // Stops the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(events.size(), c.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].label, c.events[i].label);
            EXPECT_DOUBLE_EQ(events[i].price, c.events[i].price);
            EXPECT_EQ(events[i].amount, c.events[i].amount);
            EXPECT_EQ(events[i].credits, static_cast<int>(record.credits));  // the snapshot after the grant
            EXPECT_EQ(events[i].codeBefore, kCodeBefore);                    // the code comes last
        }
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(profileUploadsSent, savesBefore + 1);
        EXPECT_GE(uploads(), 1u);
        EXPECT_TRUE(store()->unfinishedTransactions().empty());
    }
}

// Two running totals tell the reasons apart: the store path adds the bank to mixCreditsFromLizard,
// the Java path to mixCreditsFromIAP. Both empty the bank, so it is filled again before the second
// purchase.
TEST_F(PurchaseGrantTest, TheLizardBankIsBookedByItsOwnReasonOnTheStorePathAsAPurchaseOnTheJavaPath) {
    record.lizardBank = 5000;
    AdsManager::buyIAP(8);
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.mixCreditsFromLizard, 5000);
    EXPECT_DOUBLE_EQ(record.mixCreditsFromIAP, 0);
    EXPECT_DOUBLE_EQ(record.lizardBank, 0);

    record.lizardBank = 7000;
    store()->setDelivery(bridge::PluginDelivery::Held);
    AdsManager::buyIAP(8);
    Java_com_quenara_slots_AppActivity_IAPResponseLizard(nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.mixCreditsFromLizard, 5000);
    EXPECT_DOUBLE_EQ(record.mixCreditsFromIAP, 7000);
    EXPECT_DOUBLE_EQ(record.lizardBank, 0);
}

TEST_F(PurchaseGrantTest, TierBoostsAddUpInThePreferenceAndScratchBoostsStopAtForty) {
    AdsManager::buyIAP(12);  // walk: 1 + 1
    ASSERT_TRUE(settle());
    AdsManager::buyIAP(14);  // fly: 2 + 15
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("TIER", 1), 17);
    ASSERT_EQ(events.size(), 2u);
    // The event carries the tier reached, not the boost: 1 + 1 = 2, then 2 + 15 = 17.
    EXPECT_EQ(events[0].amount, 2);
    EXPECT_EQ(events[1].amount, 17);
    EXPECT_EQ(events[1].label, "fly_tier_boost");
    EXPECT_EQ(code(), 13);
    EXPECT_EQ(record.purchaseTimes, 2);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 4.99 + 49.99);

    struct Case {
        int number;  // casual +1, the_scratcher +15
        int before, after;
    };
    // The limit applies to the sum: 45 + 1 and 30 + 15 both end at 40, so a count already above
    // forty is lowered, while 3 + 1 stays 4.
    for (const Case& c : {Case{18, 45, 40}, Case{20, 30, 40}, Case{18, 3, 4}}) {
        record.scratch = c.before;
        AdsManager::buyIAP(c.number);
        ASSERT_TRUE(settle());
        EXPECT_EQ(record.scratch, c.after) << c.number << " from " << c.before;
    }
    EXPECT_EQ(events.back().label, "Casual Scratcher");
    EXPECT_EQ(events.back().amount, 0);
}

TEST_F(PurchaseGrantTest, TheMonthlyCardIsGrantedWithoutTheVipStoreAndTheRespinIsABookingNotAVideo) {
    record.mixCreditsCard = 100;
    AdsManager::buyIAP(1);
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 5000000);
    EXPECT_EQ(record.scratchCount, 1);
    EXPECT_EQ(record.mixCardPurchased, 1);
    EXPECT_DOUBLE_EQ(record.mixCreditsCard, 5000100);
    // Whole days since the epoch, from seconds; the card's first and last day both start as today.
    const int today = static_cast<int>(engine::Clock::time() / 86400);
    EXPECT_EQ(record.monthlyCardStartDay, today);
    EXPECT_EQ(record.monthlyCardLastDay, today);
    EXPECT_DOUBLE_EQ(engine::UserDefault::getInstance()->getDoubleForKey("LAST_WHEEL_NEW_TIME"),
                     static_cast<double>(engine::Clock::time()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Monthly Card");
    EXPECT_DOUBLE_EQ(events[0].price, 4.99);
    EXPECT_EQ(events[0].amount, 5000000);
    EXPECT_EQ(code(), 0);

    const unsigned long saves = profileUploadsSent;
    // Number 39 is the last one on sale, entry 38, which is also the code it writes.
    AdsManager::buyIAP(39);
    ASSERT_TRUE(settle());
    EXPECT_EQ(code(), 38);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 4.99 + 1.99);
    EXPECT_EQ(profileUploadsSent, saves + 1);
    EXPECT_EQ(events.size(), 1u);  // no event for the respin

    // The wheel's video respin writes its code and books nothing.
    CommonUtiles::checkNotification(0);
    Iap_Manager::wheelRespinFromVideo();
    EXPECT_EQ(code(), 38);
    EXPECT_EQ(record.purchaseTimes, 2);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 4.99 + 1.99);
}

TEST_F(PurchaseGrantTest, AScreensPackGrantsItsRecordAndItsScreenHearsOfIt) {
    std::vector<std::string> heard;
    int token = 0;
    LStoreManager::setScreen(PurchaseScreen::TrioOffer, &token,
                             {[&](const PendingPurchase& p) { heard.push_back("purchased " + p.productId); },
                              [&](const PendingPurchase& p) { heard.push_back("failed " + p.productId); }});
    // The record carries the whole grant; the VIP points and scratch cards are added to it after
    // forPack.
    PendingPurchase p = PendingPurchase::forPack(PurchaseScreen::TrioOffer, 1, "Saled_Coin_Pack_6", 1500000, 19.99);
    p.vipPoints = 1000;
    p.scratchCards = 3;
    ASSERT_TRUE(AdsManager::buySaledItem(p));
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 1500000);
    EXPECT_EQ(record.vipPoint, 1000);
    EXPECT_EQ(record.scratchCount, 3);
    EXPECT_EQ(record.purchaseTimes, 1);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 19.99);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "Saled_Coin_Pack_6");
    EXPECT_EQ(heard, std::vector<std::string>{"purchased Saled_Coin_Pack_6"});

    // A failure closes the record's own screen, not another open one.
    int other = 0;
    std::vector<std::string> otherHeard;
    LStoreManager::setScreen(PurchaseScreen::Shop, &other, {nullptr, [&](const PendingPurchase&) { otherHeard.push_back("failed"); }});
    store()->setPurchaseOutcome(bridge::PluginOutcome::Cancel);
    // The same record is bought again and cancelled: its screen hears of the failure and the
    // credits stay at 1,500,000.
    ASSERT_TRUE(AdsManager::buySaledItem(p));
    frames(2);
    EXPECT_EQ(heard.back(), "failed Saled_Coin_Pack_6");
    EXPECT_TRUE(otherHeard.empty());
    EXPECT_DOUBLE_EQ(record.credits, 1500000);

    // Packs without a price, ids that are no product: nothing starts.
    EXPECT_FALSE(AdsManager::buySaledItem(PendingPurchase::forPack(PurchaseScreen::Shop, 0, "Saled_Coin_Pack_1", 100, 0)));
    EXPECT_FALSE(AdsManager::buySaledItem(PendingPurchase::forPack(PurchaseScreen::Shop, 0, "free_coins", 100, 1.99)));
    EXPECT_FALSE(AdsManager::buySaledItem(std::string("Saled_Coin_Pack_1")));  // a pack needs its grant
    EXPECT_FALSE(AdsManager::buyIAP(0));
    EXPECT_FALSE(AdsManager::buyIAP(40));
    // Only the granted and the cancelled purchase reached the store; the five refused calls did
    // not.
    EXPECT_EQ(store()->purchases().size(), 2u);
}

// The successes go straight to the manager with no purchase started. The first id fits no rule
// because of its capitals; the other two fit a family's substring but name none of its members.
TEST_F(PurchaseGrantTest, SuccessesThatMatchNoRuleOrNoFamilyMemberGrantNothingAndStayUnfinished) {
    for (const char* id : {"SALED_COIN_PACK_1", "x_tickets", "mega_tier_boost"}) {
        bridge::StoreProduct product;
        product.name = product.id = id;
        // Each success has its own transaction id, so none can pass for a repeat of another.
        product.transactionID = std::string("t-") + id;
        manager()->onPurchaseSucceeded(product);
    }
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 0);
    EXPECT_EQ(record.bofTickets, 0);
    EXPECT_EQ(record.purchaseTimes, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(code(), 0);
    EXPECT_EQ(uploads(), 0u);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("TIER", 1), 1);
}

}  // namespace
