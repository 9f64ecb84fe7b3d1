// The store part of `make run` against the local game server: the first video button met is
// tapped and pays, the lizard bank is bought by the chosen outcome, and the server ends up with
// the client's credits and the store with no unfinished transaction.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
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
    std::string dir;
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
