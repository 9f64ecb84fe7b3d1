// A paid purchase is granted exactly once: when its screen has closed, when the store reports it
// again or the Java activity reports it too, on a second tap, before the profile is restored, and
// across a restart against the local game server wherever the game stopped.
#include <rapidjson/document.h>

#include <thread>

#include "devserver/DevServer.h"
#include "engine/HttpClient.h"
#include "state/NetworkLayer.h"
#include "store/Iap_Manager.h"
#include "store/StoreFixture.h"

namespace {

class PurchaseMoneyTest : public storetest::StoreTest {};

TEST_F(PurchaseMoneyTest, ASuccessAfterItsScreenClosedGrantsTheRecordAndNobodyElsesPack) {
    int vipStore = 0, shop = 0;
    int told = 0;
    LStoreManager::setScreen(PurchaseScreen::VipStore, &vipStore, {[&](const PendingPurchase&) { ++told; }, nullptr});
    store()->setDelivery(bridge::PluginDelivery::Held);
    PendingPurchase pack = PendingPurchase::forPack(PurchaseScreen::VipStore, 0, "Saled_Coin_Pack_1", 21250000, 99.99);
    ASSERT_TRUE(AdsManager::buySaledItem(pack));
    // The VIP store closes; the store popup opens, having started nothing.
    LStoreManager::clearScreen(PurchaseScreen::VipStore, &vipStore);
    LStoreManager::setScreen(PurchaseScreen::Shop, &shop, {[&](const PendingPurchase&) { told += 100; }, nullptr});
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 21250000);
    EXPECT_DOUBLE_EQ(record.totalMoneySpent, 99.99);
    EXPECT_EQ(told, 0);  // neither the closed screen nor another one hears of it
    EXPECT_TRUE(store()->unfinishedTransactions().empty());

    // A pack nobody started grants nothing and stays with the store.
    manager()->onPurchaseSucceeded(success("Saled_Coin_Pack_3", "stray-1"));
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 21250000);
    EXPECT_EQ(record.purchaseTimes, 1);
}

TEST_F(PurchaseMoneyTest, ARepeatedOrDoublyReportedSuccessIsGrantedOnce) {
    // The store reports the same transaction again before and after it was saved.
    ASSERT_TRUE(AdsManager::buyIAP(7));  // coin pack 1: 125,000
    frames();
    const bridge::StoreProduct first = success("quenara_coin_pack1", "local-1");
    manager()->onPurchaseSucceeded(first);
    ASSERT_TRUE(settle());
    manager()->onPurchaseSucceeded(first);
    frames();
    EXPECT_DOUBLE_EQ(record.credits, 125000);
    EXPECT_EQ(record.purchaseTimes, 1);

    // The Java activity reports the store's purchase too (row 6 is coin pack 1), later, and from
    // its own thread: taken on the main thread the next frame, as the same purchase.
    std::thread java([] { Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, 6); });
    java.join();
    frames();
    EXPECT_DOUBLE_EQ(record.credits, 125000);

    // The Java report first, the store's success after it: once.
    store()->setDelivery(bridge::PluginDelivery::Held);
    ASSERT_TRUE(AdsManager::buyIAP(7));
    std::thread java2([] { Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, 6); });
    java2.join();
    EXPECT_DOUBLE_EQ(record.credits, 125000);  // nothing before the next frame
    frames();
    EXPECT_DOUBLE_EQ(record.credits, 250000);
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 250000);
    EXPECT_EQ(record.purchaseTimes, 2);
    EXPECT_TRUE(store()->unfinishedTransactions().empty());

    // A Java report with nothing open, or outside its table, grants nothing.
    Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, 6);
    Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, 7);
    Java_com_quenara_slots_AppActivity_IAPResponseCREDITS(nullptr, nullptr, -1);
    frames(2);
    EXPECT_DOUBLE_EQ(record.credits, 250000);

    // After a restart the store reports an unfinished success again: still once.
    store()->setDelivery(bridge::PluginDelivery::NextFrame);
    ASSERT_TRUE(AdsManager::buyIAP(7));
    frames();  // granted; its save not answered yet, so it is still unfinished
    manager()->reset();
    store()->reset();
    store()->init();
    LStoreManager::registerAtLaunch();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 375000);
    EXPECT_EQ(record.purchaseTimes, 3);
    EXPECT_TRUE(store()->unfinishedTransactions().empty());
}

TEST_F(PurchaseMoneyTest, ASecondTapWhileThePurchaseWaitsStartsNothing) {
    store()->setDelivery(bridge::PluginDelivery::Held);
    EXPECT_TRUE(AdsManager::buyIAP(2));
    EXPECT_FALSE(AdsManager::buyIAP(2));
    EXPECT_FALSE(AdsManager::buyIAP(3));
    EXPECT_EQ(store()->purchases().size(), 1u);
    store()->deliverHeld();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 30000000);
    // Answered: the next tap buys again; a cancelled one frees the way as well.
    store()->setPurchaseOutcome(bridge::PluginOutcome::Cancel);
    EXPECT_TRUE(AdsManager::buyIAP(2));
    store()->deliverHeld();
    EXPECT_TRUE(AdsManager::buyIAP(2));
    EXPECT_EQ(store()->purchases().size(), 3u);
    EXPECT_DOUBLE_EQ(record.credits, 30000000);
}

TEST_F(PurchaseMoneyTest, ASuccessBeforeTheRestoreWaitsForIt) {
    profileRestored = false;
    ASSERT_TRUE(AdsManager::buyIAP(6));  // coin pack 2: 350,000
    frames(5);
    EXPECT_DOUBLE_EQ(record.credits, 0);
    EXPECT_EQ(manager()->reportsWaiting(), 1u);
    // The restore writes the server's profile into the record, then the grant lands on it.
    record.credits = 9000;
    profileRestored = true;
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(record.credits, 359000);
    EXPECT_EQ(uploads(), 1u);
}

// ---- restarts against the local game server ------------------------------------------------------

using PurchaseRestartTest = storetest::LocalServerTest;

TEST_F(PurchaseRestartTest, StoppingBetweenTheGrantAndItsSaveGrantsTheStoresRepeatAfterTheRestart) {
    const double start = record->credits;
    // The server is out of reach while the purchase is granted: the save never lands.
    ServerConfig::setHost("http://127.0.0.1:1");
    ASSERT_TRUE(AdsManager::buyIAP(2));  // coin pack 6: 30,000,000
    frames(1);
    ASSERT_DOUBLE_EQ(record->credits, start + 30000000);
    stopSession();
    ServerConfig::setHost(server().baseUrl());
    ASSERT_DOUBLE_EQ(serverCredits(), start);

    relaunch();
    EXPECT_DOUBLE_EQ(record->credits, start + 30000000);
    EXPECT_DOUBLE_EQ(serverCredits(), start + 30000000);
    EXPECT_TRUE(store()->unfinishedTransactions().empty());

    // And once more: nothing is left to grant.
    stopSession();
    relaunch();
    EXPECT_DOUBLE_EQ(record->credits, start + 30000000);
}

TEST_F(PurchaseRestartTest, StoppingBetweenTheSaveAndTheFinishGrantsNothingMore) {
    const double start = record->credits;
    ASSERT_TRUE(AdsManager::buyIAP(2));
    harness.step();  // the success arrives and is granted
    // The upload reaches the server, but the game stops before it finishes the transaction.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([] { return !profileUploadStatus().busy; }));
    ASSERT_EQ(store()->unfinishedTransactions().size(), 1u);
    stopSession();
    ASSERT_DOUBLE_EQ(serverCredits(), start + 30000000);

    relaunch();
    EXPECT_DOUBLE_EQ(record->credits, start + 30000000);
    EXPECT_DOUBLE_EQ(serverCredits(), start + 30000000);
    EXPECT_TRUE(store()->unfinishedTransactions().empty());
}

}  // namespace
