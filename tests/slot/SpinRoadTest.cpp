// The settlement of a run (finalizeRun), the stage and level check (checkStage), the line win of a
// run that starts a feature, and the slot screen's social-login answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "SlotScreenFixture.h"
#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "state/CreditLedger.h"
#include "state/MachineStats.h"
#include "store/SpecialOfferLayer.h"
#include "support/DevServerFixture.h"

using slottest::SlotScreenTest;

namespace {

struct Booking {
    const char* what;
    std::function<void(GameData&, bet_hand&)> set;
    double credited;       // what the credits grow by
    bool wheelPays;        // finalizeRun leaves the win to the wheel popup
    bool wildLine;
    int spinWins;          // levelSpinWinCount grows by
    int featureWins;       // featureWinCount grows by
    int jackpotWins;       // jackpotWinCount grows by
    int wildCredit;        // wildCredit grows by
};

line_win lineWin(int symbol, int count, int64_t payout, bool withWild) {
    line_win w;
    w.symbol = symbol;
    w.count = count;
    w.payout = payout;
    for (int i = 0; i < count; ++i) w.symbol_positions.push_back(i);
    if (withWild) w.joker_positions.push_back(1);
    return w;
}

}  // namespace

TEST_F(SlotScreenTest, FinalizeRunBooksEachKindOfRunOnce) {
    const Booking cases[] = {
        {"no win", [](GameData& d, bet_hand&) { d.totalWin = 0; }, 0, false, false, 1, 0, 0, 0},
        {"line win",
         [](GameData& d, bet_hand& h) {
             d.totalWin = d.state.win = 4500;
             h.wins.push_back(lineWin(kSymbolL1, 3, 1, false));
         },
         4500, false, false, 1, 0, 0, 0},
        {"line win through a wild",
         [](GameData& d, bet_hand& h) {
             d.totalWin = d.state.win = 6000;
             h.wins.push_back(lineWin(kSymbolL1, 3, 2, true));
         },
         6000, false, true, 1, 0, 0, 6000},
        {"three jackpot symbols",
         [](GameData& d, bet_hand&) {
             d.totalWin = d.state.win = 60000;
             d.state.jackpotSymbolCount = 3;
         },
         60000, false, false, 1, 0, 1, 0},
        {"three bonus symbols",
         [](GameData& d, bet_hand&) {
             d.state.bonusSymbolCount = 3;
             d.bonusGameWin = 45000;
         },
         45000, false, false, 1, 1, 0, 0},
        {"win at the promotion ratio",
         [](GameData& d, bet_hand&) {
             d.promoMultiValue = 25;
             d.totalWin = d.state.win = 25.0 * d.selectedBet;
         },
         0, true, false, 0, 0, 0, 0},
        {"one credit below the ratio",
         [](GameData& d, bet_hand&) {
             d.promoMultiValue = 25;
             d.totalWin = d.state.win = 25.0 * d.selectedBet - 1;
         },
         25.0 * 3000 - 1, false, false, 1, 0, 0, 0},
        {"no win with a ratio of 0 goes to no wheel",
         [](GameData& d, bet_hand&) {
             d.promoMultiValue = 0;
             d.totalWin = 0;
         },
         0, false, false, 1, 0, 0, 0},
    };
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    GameControllerView* s = screen();
    ASSERT_EQ(record.selectedBet, 3000);
    for (const Booking& c : cases) {
        SCOPED_TRACE(c.what);
        record.state = spinState{};
        record.totalWin = 0;
        record.bonusGameWin = 0;
        record.promoMultiValue = 1000;
        s->betHand->wins.clear();
        c.set(record, *s->betHand);
        const GameData before = record;
        bool wild = false;
        EXPECT_EQ(s->finalizeRun(wild), c.wheelPays);
        EXPECT_EQ(wild, c.wildLine);
        EXPECT_DOUBLE_EQ(record.credits - before.credits, c.credited);
        EXPECT_DOUBLE_EQ(record.sessionCreditsTotal - before.sessionCreditsTotal, c.credited);
        EXPECT_EQ(record.levelSpinWinCount - before.levelSpinWinCount, c.spinWins);
        EXPECT_EQ(record.featureWinCount - before.featureWinCount, c.featureWins);
        EXPECT_EQ(record.jackpotWinCount - before.jackpotWinCount, c.jackpotWins);
        EXPECT_EQ(record.wildCredit - before.wildCredit, c.wildCredit);
        EXPECT_EQ(record.luckValue, 0);
    }
    // The run as a whole is in the machine's statistics, the stake of each run counted.
    EXPECT_GE(getMachineWinTimes(locationIndex, -1, kMachineStatInvestTimes), 8);
}

namespace {

struct StageCase {
    const char* what;
    int level;
    double xp;
    int bet;
    int stageNext;
    int scratch;
    bool raised;
    int levelAfter;
    int stageNextAfter;
    int scratchAfter;
};

}  // namespace

TEST_F(SlotScreenTest, CheckStageStepsTheStageAndRaisesTheLevel) {
    const StageCase cases[] = {
        // Level index 0: the level's top stake is 5,000; a = 0.89.
        {"a small stake steps by the level's factor", 0, 0, 1500, 8, 0, false, 0, 7, 0},
        {"the counter stops at 0", 0, 0, 1500, 0, 0, false, 0, 0, 0},
        {"a stake of twice the top steps by 2", 0, 0, 10000, 8, 0, false, 0, 6, 0},
        {"XP one short of the level", 0, 39999, 1500, 8, 0, false, 0, 7, 0},
        {"XP reaching the level", 0, 40000, 1500, 8, 0, true, 1, 7, 0},
        {"reaching level 8 gives the first scratch tier", 6, 1e12, 1500, 5, 0, true, 7, 4, 1},
        {"reaching level 13 gives tier 2", 11, 1e12, 1500, 5, 1, true, 12, 4, 2},
        {"a tier not due stays", 12, 1e12, 1500, 5, 2, true, 13, 4, 2},
        {"the top level stays the top level", 299, 1e15, 1500, 5, 60, true, 299, 4, 60},
    };
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    GameControllerView* s = screen();
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.what);
        record.level = c.level;
        record.XP = c.xp;
        record.currentBet = c.bet;
        record.stageNextCount = c.stageNext;
        record.scratch = c.scratch;
        record.worldMode = 0;
        EXPECT_EQ(s->checkStage(), c.raised);
        EXPECT_EQ(record.level, c.levelAfter);
        EXPECT_EQ(record.stageNextCount, c.stageNextAfter);
        EXPECT_EQ(record.scratch, c.scratchAfter);
        if (c.raised) {
            EXPECT_EQ(record.XP, 0);
            EXPECT_EQ(record.prevXP, 0);
        } else {
            EXPECT_EQ(record.XP, c.xp);
        }
    }
    // A level-up to index 99 adds the 10,000-unit XP bonus to the total.
    record.level = 98;
    record.XP = 1e12;
    record.currentBet = 1500;
    const double total = record.totalXP;
    EXPECT_TRUE(s->checkStage());
    EXPECT_EQ(record.level, 99);
    EXPECT_GE(record.totalXP - total, 10000 * 0.1);
    // In the high-roller room the level never rises; without done achievements nothing unlocks.
    record.worldMode = 4;
    record.level = 3;
    record.XP = 1e12;
    EXPECT_FALSE(s->checkStage());
    EXPECT_EQ(record.level, 3);
}

// The high-roller room opens the row after the room row played, by row (the rows' machine kinds
// are no rows).
TEST(HrRoomUnlockTest, TheRowAfterThePlayedRowOpensOnce) {
    struct Case {
        const char* what;
        int row;
        int done;
        bool nextUnlocked;
        int opens;
    };
    const Case cases[] = {
        {"the first room machine opens the second", 20, 11, false, 21},
        {"one achievement short", 20, 10, false, -1},
        {"already open", 20, 11, true, -1},
        {"the row after the second is empty", 21, 11, false, -1},
        {"the last row has no row after it", 24, 11, false, -1},
        {"a row outside the table counts as row 0", -3, 11, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData d{};
        const int next = (c.row >= 0 && c.row < GameData::kLocationRows ? c.row : 0) + 1;
        if (next < GameData::kLocationRows) d.locationUnlocked[next] = c.nextUnlocked;
        EXPECT_EQ(hrRoomRowToUnlock(c.row, c.done, d), c.opens);
    }
}

// A run whose lines win and whose scatters start free spins or a bonus game is credited its line
// win once, and the feature's win apart.
TEST_F(SlotScreenTest, TheLineWinOfARunThatStartsAFeatureIsCreditedOnce) {
    struct Case {
        const char* what;
        const char* row;
        bool bonus;
    };
    // One scatter a reel stays; the scatters below it become H4 (free spins) or H5 (bonus), so rows
    // 1 and 2 end in three of them: with wins ending on the last reel, two lines pay a line bet each.
    const Case cases[] = {{"free spins", "L2-L3-F1-F1-F1", false}, {"bonus game", "L2-L3-B1-B1-B1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slottest::ReelRules rules = slottest::screenRulesWithPayingScatterRows(c.row);
        rules.paylines = 1;
        writeRules(rules);
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(stepUntilIdle());
        const double bet = record.selectedBet;
        const double before = record.credits;
        const double booked = record.sessionCreditsTotal;
        double bonusBooked = 0;
        setCreditBookingListener([&](double amount, kCreditAddFromType from, double) {
            if (from == kCreditAddFromBonusGame) bonusBooked += amount;
        });
        ASSERT_TRUE(harness.tap(screen()->spinButton));
        const double lineWin = record.state.win;
        ASSERT_TRUE(stepUntilIdle());
        setCreditBookingListener(nullptr);
        const double paid = record.credits - before + bet;
        // The free-spin table pays nothing (nor does its streak bonus without wins); the bonus game
        // pays what its scene made of the run's win, booked as the bonus game's.
        EXPECT_GT(lineWin, 0);
        EXPECT_EQ(bonusBooked > 0, c.bonus);
        EXPECT_NEAR(paid, lineWin + bonusBooked, 1e-9);
        EXPECT_DOUBLE_EQ(record.credits - before, record.sessionCreditsTotal - booked - bet);
        harness.runScene(engine::Scene::create(), 2);
    }
}

namespace {

class SocialAnswerTest : public SlotScreenTest {
protected:
    // An answer delivered to a handler of the screen as the HTTP client would deliver it.
    void deliver(void (GameControllerView::*handler)(engine::HttpClient*, engine::HttpResponse*),
                 const std::string& body, bool succeeded = true) {
        auto* request = new engine::HttpRequest();
        auto* response = new engine::HttpResponse(request);
        response->getResponseData()->assign(body.begin(), body.end());
        response->setSucceed(succeeded);
        (screen()->*handler)(engine::HttpClient::getInstance(), response);
        response->release();
        request->release();
    }
};

}  // namespace

TEST_F(SocialAnswerTest, TheSocialLoginBonusIsPaidOnceThroughTheLedger) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    const std::string answer = "{\"flag\":1,\"credit\":1000000,\"level\":2,\"profile\":null}";
    const double booked = record.sessionCreditsTotal;
    const std::string guest = facebookId;
    deliver(&GameControllerView::on_fb_id_response, "{\"id\":\"5550001\",\"name\":\"Lucky Player\"}");
    // The player keeps the guest id until the server has accepted the switch.
    EXPECT_EQ(facebookId, guest);
    EXPECT_FALSE(fb_log_status);
    deliver(&GameControllerView::updateFacebookResponse, answer);
    EXPECT_EQ(facebookId, "5550001");
    EXPECT_DOUBLE_EQ(record.credits, 1000000 + 300000);
    deliver(&GameControllerView::save_photo, "GIF89a...");
    deliver(&GameControllerView::updateFacebookResponse, answer);
    deliver(&GameControllerView::save_photo, "not a picture either");
    // The second account answer restores the server's credits; no answer pays the bonus again.
    EXPECT_DOUBLE_EQ(record.credits, 1000000);
    EXPECT_DOUBLE_EQ(record.sessionCreditsTotal - booked, 300000);
    EXPECT_TRUE(fb_log_status);
    // A failed flag or an answer while the screen is not on stage changes nothing.
    deliver(&GameControllerView::updateFacebookResponse, "{\"flag\":0,\"credit\":5}");
    GameControllerView::slotScreenActive = false;
    deliver(&GameControllerView::updateFacebookResponse, "{\"flag\":1,\"credit\":5,\"profile\":null}");
    EXPECT_DOUBLE_EQ(record.credits, 1000000);
    facebookId = guest;
}

TEST_F(SocialAnswerTest, TheSocialNameAndIdsArePercentEncodedInTheAccountSwitch) {
    testsupport::CapturingServer server;
    ASSERT_TRUE(server.running());
    ServerConfig::setHost(server.baseUrl());
    ServerConfig::setSocialHost(server.baseUrl());
    facebookId = "123 guest";
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    deliver(&GameControllerView::on_fb_id_response, "{\"id\":\"99?x=1\",\"name\":\"Lucky Player&Co\"}");
    EXPECT_EQ(facebookName, "Lucky Player&Co");
    EXPECT_EQ(facebookId, "123 guest");
    // The panels of the screen send requests of their own: wait for the two of the switch (the
    // picture is asked for once the server has accepted the switch).
    std::string update, picture, pictureQuery = "none";
    testsupport::pumpMainQueueUntil([&] {
        for (const auto& r : server.requests()) {
            if (r.path.find("updatePlayerWithFacebook") != std::string::npos) update = r.query;
            if (r.path.find("/picture") != std::string::npos) {
                picture = r.path;
                pictureQuery = r.query;
            }
        }
        return !update.empty() && !picture.empty();
    });
    EXPECT_EQ(facebookId, "99?x=1");
    EXPECT_EQ(update, "Version=1&userId=123%20guest&newId=99%3Fx%3D1&userName=Lucky_Player%26Co");
    // The id stays one path segment: nothing of it becomes a query.
    EXPECT_EQ(picture, "/99?x=1/picture");
    EXPECT_EQ(pictureQuery, "");
    testsupport::pumpUntilNoRequestPending();
    facebookId.clear();
    facebookName.clear();
}

// A free-spin series whose last spin shows three jackpot symbols: the series' win (that spin's
// jackpot line win in it) is credited once when the series ends, and the run's closing settlement
// books nothing of that spin again.
TEST_F(SlotScreenTest, AFreeSpinSeriesIsCreditedOnceWhateverItsLastSpinShows) {
    slottest::ReelRules rules = slottest::screenRules("F1-F1-F1-L2-L3");
    rules.tableFs.assign(8, "JL-JL-JL-L2-L3");
    writeRules(rules);
    gameCount = 20;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    const double bet = record.selectedBet;
    const double before = record.credits;
    const double booked = record.sessionCreditsTotal;
    ASSERT_TRUE(harness.tap(screen()->spinButton));
    const double lineWin = record.state.win;
    double seriesWin = 0;
    int jackpotsSeen = 0;
    const double start = harness.director()->getTotalTime();
    int frames = 0;
    while (!idle() && harness.director()->getTotalTime() - start < 300) {
        if (record.freeSpinsWin > seriesWin) seriesWin = record.freeSpinsWin;
        if (record.gameState == kGameStateFreeSpins)
            jackpotsSeen = std::max(jackpotsSeen, record.state.jackpotSymbolCount);
        if (++frames % 30 == 0) tapWaitingPopup();
        harness.step();
    }
    ASSERT_TRUE(idle());
    ASSERT_EQ(jackpotsSeen, 3);
    ASSERT_GT(seriesWin, 0);
    EXPECT_DOUBLE_EQ(record.credits - before + bet, lineWin + seriesWin);
    EXPECT_DOUBLE_EQ(record.credits - before, record.sessionCreditsTotal - booked - bet);
}
