// The store part of `make run` against the local game server: the first video button met is
// tapped and pays, the lizard bank and the trio offers are bought by the chosen outcome, the free
// coins of a sneak preview are collected, the VIP screens are looked at and the VIP store's default
// row bought, and the server ends up with the client's credits and the store with no unfinished
// transaction; the settings and the review prompt are played from the slot screen's menu.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ServerUser.h"
#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "engine/TestHarness.h"
#include "support/DevServerFixture.h"

namespace {

class StorePlayTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        char pattern[] = "/tmp/store-play-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    SlotSessionOptions options(const std::string& serverUrl, int spins, int machine = 0) const {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SlotSessionOptions o;
        o.serverUrl = serverUrl;
        o.writableDir = dir;
        o.spins = spins;
        o.machine = machine;
        o.seeded = true;
        o.seed = 7;
        return o;
    }
    // The session's taps go through the store's player, whose lines are kept.
    void play(SlotSession& session, StorePlay& store) {
        store.installActivity();
        session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
        session.onSpin = [&](const SlotSpinReport&) { take(store); };
    }
    void take(StorePlay& store) {
        for (std::string& line : store.takeLines()) lines.push_back(std::move(line));
    }
    bool saw(const std::string& start) const {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    std::string dir;
    std::vector<std::string> lines;
};

TEST_F(StorePlayTest, TheLizardBankIsBoughtByTheStoresOutcomeAndTheFirstVideoPays) {
    struct Case {
        bridge::PluginOutcome outcome;
        const char* line;  // how the purchase line begins
        int purchases;
    };
    for (const Case& c : {Case{bridge::PluginOutcome::Succeed, "purchase quenara_break_lizard: +", 1},
                          Case{bridge::PluginOutcome::Fail, "purchase quenara_break_lizard: failed", 0},
                          Case{bridge::PluginOutcome::Cancel, "purchase quenara_break_lizard: cancelled", 0}}) {
        SCOPED_TRACE(StorePlay::outcomeName(c.outcome));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SlotSessionOptions o;
        o.serverUrl = server().baseUrl();
        o.writableDir = dir;
        o.spins = 25;  // seed 1 wins a bonus game on spin 23: its results popup offers the video
        o.seeded = true;
        o.seed = 1;
        SlotSession session(o);
        StorePlay store(c.outcome);
        store.installActivity();
        session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
        ASSERT_TRUE(session.run()) << session.error();
        // A seeded guest has the same id each time: the server may know it from an earlier case.
        const double bank = session.record().lizardBank;
        const double before = session.record().credits;
        const int purchasesBefore = session.record().purchaseTimes;
        const double spentBefore = session.record().totalMoneySpent;
        std::string line;
        ASSERT_TRUE(store.buyLizardBank(session.player(), line)) << line;
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;

        const StorePlaySummary s = store.summary(session.record(), purchasesBefore, spentBefore);
        EXPECT_EQ(s.purchases, c.purchases);
        EXPECT_DOUBLE_EQ(s.dollarsBooked, c.purchases * 2.99);
        EXPECT_DOUBLE_EQ(session.record().credits, before + (c.purchases ? bank : 0));
        EXPECT_EQ(store.videoMiss(), "");
        EXPECT_EQ(s.videosRewarded, 1);
        EXPECT_EQ(s.javaCalls.at("showRewardVideoStatic"), 1);
        EXPECT_EQ(s.javaCalls.count("logBuyIapEvent"), c.purchases ? 1u : 0u);
        EXPECT_EQ(s.unfinishedTransactions, 0u);
        const ProfileUploadStatus uploads = profileUploadStatus();
        EXPECT_FALSE(uploads.unsent);
        EXPECT_DOUBLE_EQ(uploads.serverCredits, session.record().credits);
    }
}

}  // namespace

TEST_F(StorePlayTest, TheSpin85TrioOfferIsWatchedOnceAndItsLeftColumnBoughtByTheStoresOutcome) {
    struct Case {
        bridge::PluginOutcome outcome;
        const char* line;
    };
    for (const Case& c : {Case{bridge::PluginOutcome::Succeed,
                               "purchase new_offer_pack: +840,000 credits, +1,500 VIP points, +2 scratch cards, $14.99 (local-"},
                          Case{bridge::PluginOutcome::Cancel,
                               "purchase new_offer_pack: cancelled, nothing granted; the trio offer closed"}}) {
        SCOPED_TRACE(StorePlay::outcomeName(c.outcome));
        devserver::DevServer own;  // the seeded guest is new to it
        ASSERT_TRUE(own.start()) << own.lastError();
        lines.clear();
        SlotSession session(options(own.baseUrl(), 86));
        StorePlay store(c.outcome);
        play(session, store);
        ASSERT_TRUE(session.run()) << session.error();
        session.harness().step(3);  // the purchase handling sees the save on the server and finishes
        take(store);
        const bool bought = c.outcome == bridge::PluginOutcome::Succeed;

        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "video: +1 scratch card");
        EXPECT_EQ(lines[1].rfind(c.line, 0), 0u) << lines[1];
        EXPECT_EQ(session.summary().spins, 86);  // play went on
        const StorePlaySummary s = store.summary(session.record(), 0, 0);
        EXPECT_EQ(s.offersShown, 1);
        EXPECT_EQ(s.offersBought, bought ? 1 : 0);
        EXPECT_EQ(s.offersClosed, bought ? 0 : 1);
        EXPECT_DOUBLE_EQ(s.vipPointsGained, bought ? 1500 : 0);
        EXPECT_EQ(s.scratchCardsGained, bought ? 3 : 1);
        EXPECT_EQ(session.record().scratchCount, bought ? 3 : 1);
        EXPECT_DOUBLE_EQ(session.summary().creditsBought, bought ? 840000 : 0);
        EXPECT_EQ(s.unfinishedTransactions, 0u);

        // The server holds the credits, and its profile the purchase.
        rapidjson::Document user = slottest::serverUser(session.summary().playerId);
        ASSERT_TRUE(user.IsObject() && user.HasMember("credit") && user["credit"].IsNumber());
        EXPECT_NEAR(user["credit"].GetDouble(), session.record().credits, 1e-3);
        GameData stored;
        ASSERT_TRUE(slottest::decodeServerProfile(user, stored));
        EXPECT_DOUBLE_EQ(stored.totalMoneySpent, bought ? 14.99 : 0);
        EXPECT_EQ(stored.scratchCount, session.record().scratchCount);
    }
}

TEST_F(StorePlayTest, OutOfCreditsTheShopSellsANeverPayingPlayerTheTrioOfferAndAPayerTheVipStore) {
    for (bridge::PluginOutcome outcome : {bridge::PluginOutcome::Succeed, bridge::PluginOutcome::Fail}) {
        SCOPED_TRACE(StorePlay::outcomeName(outcome));
        devserver::DevServer own;
        ASSERT_TRUE(own.start()) << own.lastError();
        lines.clear();
        // The player goes straight to the machine: past the first-run tutorial.
        SlotSessionOptions o = options(own.baseUrl(), 1);
        o.skipTutorial = true;
        SlotSession session(o);
        StorePlay store(outcome);
        play(session, store);
        ASSERT_TRUE(session.startUp()) << session.error();
        // The lobby's return bonus collected first.
        ASSERT_TRUE(session.playTutorial()) << session.error();
        GameData& d = session.record();
        d.credits = 1000;  // below the machine's first bet
        ASSERT_TRUE(session.enterMachine()) << session.error();
        const bool played = session.playSpin(nullptr);
        take(store);
        // The lower-bet hint came first, then the shop.
        EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("firstLowerBetOffer"));
        if (outcome == bridge::PluginOutcome::Fail) {
            EXPECT_FALSE(played);
            EXPECT_TRUE(session.summary().stoppedForCredits);
            EXPECT_TRUE(saw("purchase new_offer_pack: failed, nothing granted"));
            continue;
        }
        ASSERT_TRUE(played) << session.error();
        EXPECT_TRUE(saw("purchase new_offer_pack: +840,000 credits"));
        EXPECT_DOUBLE_EQ(d.totalMoneySpent, 14.99);

        // Short again as a payer: the shop is the VIP store, whose default row is bought.
        d.credits = 1000;
        lines.clear();
        ASSERT_TRUE(session.playSpin(nullptr)) << session.error();
        take(store);
        EXPECT_FALSE(session.summary().stoppedForCredits);
        EXPECT_TRUE(saw("purchase Saled_Coin_Pack_5: +2,875,000 credits, +2,500 VIP points, +1 scratch card, $29.99"));
        EXPECT_DOUBLE_EQ(d.totalMoneySpent, 14.99 + 29.99);
        EXPECT_EQ(session.summary().spins, 2);
    }
}

TEST_F(StorePlayTest, ASneakPreviewMachinesFreeCoinsAreCollectedOnTheWayIn) {
    devserver::DevServer own;
    ASSERT_TRUE(own.start()) << own.lastError();
    SlotSession session(options(own.baseUrl(), 1, 1));  // locked for a new player
    StorePlay store(bridge::PluginOutcome::Cancel);
    play(session, store);
    int modeWhilePlayed = -1;
    double creditsBeforeTheSpin = 0;
    session.onSpin = [&](const SlotSpinReport& r) {
        modeWhilePlayed = session.record().sneakPreviewMode;
        creditsBeforeTheSpin = r.creditsBefore;
        take(store);
    };
    ASSERT_TRUE(session.run()) << session.error();
    const SlotSessionSummary& summary = session.summary();
    ASSERT_TRUE(summary.sneakPreview);
    EXPECT_TRUE(summary.freeCoinsOffered);
    EXPECT_EQ(lines, std::vector<std::string>{"free coins: +50,000 credits"});
    EXPECT_TRUE(session.record().euCollect);
    EXPECT_EQ(modeWhilePlayed, 1);  // the machine's row
    EXPECT_DOUBLE_EQ(creditsBeforeTheSpin, summary.creditsAtStart + 50000);
    // The coins are a booking of the ledger, under a reason of their own.
    EXPECT_DOUBLE_EQ(summary.bookedByReason.at(kCreditAddFromOfferGift), 50000);
    EXPECT_NEAR(summary.creditsAtEnd, summary.creditsExpected, 1e-6);
    const StorePlaySummary s = store.summary(session.record(), 0, 0);
    EXPECT_TRUE(s.freeCoinsCollected);
    EXPECT_EQ(s.offersShown, 1);
}

namespace {

// The settings and the review prompt from the slot screen's menu, and the review prompt of a win
// past the hundredth spin, which the player puts off.
TEST_F(StorePlayTest, SlotMenuSettingsAndReviewPrompts) {
    SlotSessionOptions o;
    o.serverUrl = server().baseUrl();
    o.writableDir = dir;
    o.spins = 110;  // seed 8 wins three bets and more after spin 100: the review prompt comes
    o.seeded = true;
    o.seed = 8;
    SlotSession session(o);
    StorePlay store(bridge::PluginOutcome::Succeed);
    store.installActivity();
    session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
    std::vector<std::string> lines;
    int purchasesAtTheMenu = -1;
    session.beforeLeave = [&] {
        purchasesAtTheMenu = session.record().purchaseTimes;
        return store.playSlotMenu(session, [&](const std::string& l) { lines.push_back(l); });
    };
    ASSERT_TRUE(session.run()) << session.error();

    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[lines.size() - 2].find("stored switches: SfxOff 0, MusicOff 0, notification 1"), std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_EQ(storedSwitches(), "SfxOff 0, MusicOff 0, notification 1");
    EXPECT_FALSE(sfxOff);
    EXPECT_FALSE(musicOff);
    const StorePlaySummary s = store.summary(session.record(), 0, 0.0);
    EXPECT_EQ(s.restoreRequests, 1);
    EXPECT_EQ(s.javaCalls.at("rateUSStatic"), 1);
    EXPECT_EQ(s.javaCalls.at("sendEmail"), 1);
    EXPECT_EQ(s.javaCalls.at("showURL"), 1);
    EXPECT_GT(engine::UserDefault::getInstance()->getIntegerForKey("session_AFR", 0), 0) << "a win's review prompt came";
    EXPECT_TRUE(s.reviewPutOff);
    // The offer bought on the way is the only purchase; the restore at the menu grants nothing.
    EXPECT_EQ(s.purchases, s.offersBought);
    EXPECT_EQ(session.record().purchaseTimes, purchasesAtTheMenu) << "a restore grants nothing";
}

}  // namespace

// The VIP screens as `make run` plays them: the lobby's VIP information and the store's default
// row before the machine (the server then holds the credits and the VIP standing), a payer out of
// credits buying the same row in the store the slot screen opens and playing on, and the shop
// opened and closed back in the lobby; a failing store closes and its purchase-cancel offer is
// closed, and a player who never paid stops when the credits run out.
TEST_F(StorePlayTest, TheVipScreensInTheLobbyAndTheStoreOfAPayerOutOfCredits) {
    for (bridge::PluginOutcome outcome : {bridge::PluginOutcome::Succeed, bridge::PluginOutcome::Fail}) {
        const bool paid = outcome == bridge::PluginOutcome::Succeed;
        SCOPED_TRACE(StorePlay::outcomeName(outcome));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SlotSessionOptions o;
        o.serverUrl = server().baseUrl();
        o.writableDir = dir;
        o.spins = 10;
        o.seeded = true;
        o.seed = 1;
        SlotSession session(o);
        StorePlay store(outcome);
        play(session, store);
        lines.clear();
        double serverCredits = -1;
        int serverVipLevel = -1, serverVipPoint = -1;
        session.beforeMachine = [&] {
            if (!store.playLobbyBeforeMachine(session, true)) return false;
            rapidjson::Document user = slottest::serverUser(session.player().playerId());
            if (user.IsObject() && user.HasMember("credit") && user.HasMember("vipLevel") && user.HasMember("vipPoint")) {
                serverCredits = user["credit"].GetDouble();
                serverVipLevel = user["vipLevel"].GetInt();
                serverVipPoint = user["vipPoint"].GetInt();
            }
            // Less than the first bet is left.
            session.record().credits = 1000;
            return true;
        };
        ASSERT_TRUE(session.run()) << session.error();
        ASSERT_TRUE(store.playLobbyAfterMachine(session)) << session.error();
        take(store);

        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "VIP SAPPHIRE, 0 points, 0% to EMERALD");
        if (paid) {
            EXPECT_EQ(lines[1].rfind("purchase Saled_Coin_Pack_5: +2,875,000 credits, +2,500 VIP points, +1 scratch card, "
                                     "$29.99 (local-",
                                     0),
                      0u)
                << lines[1];
            EXPECT_NE(lines[1].find("; VIP EMERALD, 500 points"), std::string::npos) << lines[1];
            // The start, the return bonus's first day and the row bought.
            EXPECT_DOUBLE_EQ(serverCredits, 250000 + 30250 + 2875000);
            EXPECT_EQ(serverVipLevel, 1);
            EXPECT_EQ(serverVipPoint, 500);
            // Out of credits: the store the slot screen opened, its row 2 bought at EMERALD's 15 %, the
            // spins played on.
            EXPECT_FALSE(session.summary().stoppedForCredits);
            EXPECT_EQ(session.summary().spins, 10);
            EXPECT_EQ(session.record().purchaseTimes, 2);
            EXPECT_EQ(session.record().vipPoint, 3000);
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("purchase Saled_Coin_Pack_5: +3,306,250 credits", 0) == 0 &&
                                                                    l.find("VIP EMERALD, 3,000 points") != std::string::npos; }),
                      lines.end());
        } else {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[1], "purchase Saled_Coin_Pack_5: failed, nothing granted; the VIP store closed");
            EXPECT_EQ(lines[2], "the purchase-cancel offer closed");
            EXPECT_TRUE(session.summary().stoppedForCredits);
            EXPECT_EQ(session.record().purchaseTimes, 0);
        }
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "the VIP store closed without a purchase");
        EXPECT_EQ(lines.back(), "the purchase-cancel offer closed");
        EXPECT_EQ(bridge::LocalStorePlugin::getInstance()->unfinishedTransactions().size(), 0u);
    }
}
