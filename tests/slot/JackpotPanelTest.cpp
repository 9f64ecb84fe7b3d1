// The progressive jackpot panel and the frenzy popup: the winner answer read from fixtures with
// its kinds checked, photo files named only by plain ids, the growth tick and trigger table, the
// bet rule, the panel's layouts, photos and late answers, the frenzy countdown and the frenzy's
// end at midnight, and the panel against the local game server.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "catalogue/Helpers.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Texture2D.h"
#include "slot/panels/JackpotPanel.h"
#include "slot/panels/PanelRules.h"
#include "tests/slot/PanelTestFixture.h"
#include "support/ActionRecorder.h"

using paneltest::PanelTest;

namespace {

// Rows are the column index of the jackpot tables in GameData, after the tier, and also the value
// given to locationIndex before a panel is made. The layout follows from the row: threeTiers() is
// false for row 1 and true for row 3.
constexpr int kSingleTierRow = 1;  // Rainforest Riches: one jackpot
constexpr int kThreeTierRow = 3;   // Emerald City: mini, jackpot and mega

using Recorder = testsupport::ActionRecorder;

// Fills one machine's row for all three tiers from the figures of the middle tier. Tier 0 gets a
// third, tier 1 the figures as passed and tier 2 three times as much, so a trigger of 1000 becomes
// 333.33, 1000 and 3000. The rate and status are stored once per row and are not scaled. The row
// is not checked, so it must lie inside the tables.
void setJackpot(GameData& d, int row, double value, double minimum, double trigger, double rate, int status) {
    for (int t = 0; t < 3; ++t) {
        const double k = t == 0 ? 1.0 / 3 : (t == 1 ? 1.0 : 3.0);
        d.jackpotValue[t][row] = value * k;
        d.jackpotMinimum[t][row] = minimum * k;
        d.jackpotTrigger[t][row] = trigger * k;
    }
    d.jackpotIncrementRate[row] = rate;
    d.jackpotStatus[row] = status;
}

}  // namespace

// ---- the winner answer ------------------------------------------------------------------------------

TEST(WinnerAnswer, FixtureTable) {
    using panels::PhotoField;
    // One fixture and what the parser should make of it. A value column counts only when its "has"
    // column is true; otherwise the value is a filler and is not compared. The name rows pin the
    // cut: nine characters stay whole, ten or more become the first nine followed by three dots.
    struct Case {
        const char* file;
        bool accepted;
        const char* id;
        bool hasName;
        const char* name;
        bool hasAmount;
        double amount;
        PhotoField photo;
        bool hasTarget;
        double target;
    } cases[] = {
        {"winner_full.json", true, "p-123", true, "Lucky", true, 1234567, PhotoField::Url, true, 300},
        {"winner_null_name.json", true, "123", true, "guest123", true, 250000.75, PhotoField::Null, false, 0},
        {"winner_name_nine.json", true, "p-9", true, "Alexander", false, 0, PhotoField::Absent, false, 0},
        {"winner_name_ten.json", true, "p-10", true, "Maximilia...", false, 0, PhotoField::Absent, false, 0},
        {"winner_name_eleven.json", true, "p-11", true, "Christoph...", true, 7, PhotoField::Absent, false, 0},
        // Nine characters, cut between code points, not inside one.
        {"winner_name_utf8.json", true, "p-u", true, "Zo\xc3\xab \xc3\x85str\xc3\xb6...", false, 0, PhotoField::Absent,
         false, 0},
        {"winner_absent.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_target_only.json", true, "p-t", false, "", false, 0, PhotoField::Absent, true, 300},
        // Members of another kind count as absent.
        {"winner_wrong_kinds.json", true, "p-w", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_id_number.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_flag_zero.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_no_flag.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_malformed.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_array.json", false, "", false, "", false, 0, PhotoField::Absent, false, 0},
        {"winner_unsafe_id.json", true, "../../outside", true, "Sneaky", false, 0, PhotoField::Url, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string body = paneltest::fixture(c.file);
        // An empty body could let the rows that expect a refusal pass without testing their
        // fixture. Being an ASSERT, it ends the whole test here, so the later rows are not run.
        ASSERT_FALSE(body.empty());
        const panels::WinnerAnswer a = panels::parseWinnerAnswer(body);
        EXPECT_EQ(a.accepted, c.accepted);
        // A refused answer promises nothing about its other members, so the remaining columns are
        // not looked at for these rows.
        if (!c.accepted) continue;
        EXPECT_EQ(a.winnerId, c.id);
        EXPECT_EQ(a.hasName, c.hasName);
        if (c.hasName) {
            EXPECT_EQ(a.name, c.name);
        }
        EXPECT_EQ(a.hasAmount, c.hasAmount);
        if (c.hasAmount) {
            EXPECT_DOUBLE_EQ(a.amount, c.amount);
        }
        EXPECT_EQ(a.photo, c.photo);
        EXPECT_EQ(a.hasTargetValue, c.hasTarget);
        if (c.hasTarget) {
            EXPECT_DOUBLE_EQ(a.targetValue, c.target);
        }
    }
}

// The first body has the flag and a winner at its top level, so it would be accepted if nesting
// were ignored; the depth of 150,000 arrays is what must get it refused. The other two are bare
// arrays, one never closed. A parser that recursed once per bracket could run out of stack on any
// of the three.
TEST(WinnerAnswer, AnAnswerNestedTooDeepIsRefusedWithoutParsingIt) {
    const std::string deep(150000, '[');
    const std::string closed = deep + std::string(150000, ']');
    for (const std::string& body : {"{\"flag\":1,\"winner\":\"p-1\",\"x\":" + closed + "}", deep, closed}) {
        EXPECT_FALSE(panels::parseWinnerAnswer(body).accepted);
    }
}

TEST(PhotoFiles, OnlyPlainIdsNameAFile) {
    struct Case {
        const char* id;
        bool safe;
    } cases[] = {
        {"1234567890", true}, {"guest_42-x.y", true}, {"..", true},  // "...jpg" stays in the folder
        {"", false},          {"../x", false},        {"a/b", false}, {"/etc/passwd", false},
        {"a\\b", false},      {"tab\tname", false},   {"nl\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(panels::isSafePhotoName(c.id), c.safe) << c.id;
    // Length is a ground for refusal on its own: these 201 letters are all plain.
    EXPECT_FALSE(panels::isSafePhotoName(std::string(201, 'a')));
    // The explicit length of 5 keeps the zero byte and the x after it. Built from the bare
    // literal, the string would end at "nul" and test a plain name instead.
    EXPECT_FALSE(panels::isSafePhotoName(std::string("nul\0x", 5)));
    // An id that is refused gives an empty path rather than a cleaned-up one, so a caller can
    // recognise the refusal by the empty string.
    EXPECT_EQ(panels::photoPathFor("../x"), "");
}

TEST(PhotoFiles, PictureBodies) {
    // Turns text into the char vector that isPictureBody takes. The text passes through a
    // std::string made from a literal, so a sample with a zero byte inside would be cut there;
    // none of these has one.
    auto bytes = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
    EXPECT_FALSE(panels::isPictureBody({}));
    EXPECT_FALSE(panels::isPictureBody(bytes("GIF89a\x01\x02")));
    EXPECT_FALSE(panels::isPictureBody(bytes("{\"error\":{\"message\":\"no\"}}")));
    EXPECT_FALSE(panels::isPictureBody(bytes("{\"error")));  // cut, but an error object's start
    EXPECT_FALSE(panels::isPictureBody(bytes("{\"flag\":0}")));
    EXPECT_FALSE(panels::isPictureBody(bytes("42")));
    EXPECT_TRUE(panels::isPictureBody(paneltest::jpegBytes()));
}

// ---- the growth tick ------------------------------------------------------------------------------

TEST(JackpotTick, GrowthAndTriggerTable) {
    // Each row sets up one machine and gives its middle tier after a single tick. The trigger has
    // to be passed, not just reached: 990 + 10 = 1000 stays, while 995 + 10 = 1005 goes back to
    // the minimum of 50. The last row shows that freezing stops the growth but not this
    // comparison, as 2000 is above 1000 before anything is added.
    struct Case {
        const char* what;
        int status;
        double value, minimum, trigger, rate, dt;
        bool frozen;
        double expected;  // tier 1 after one tick
    } cases[] = {
        {"status 0 never grows", 0, 100, 50, 1000, 10, 1.0, false, 100},
        {"status 1 grows", 1, 100, 50, 1000, 10, 0.5, false, 105},
        {"status 2 grows", 2, 100, 50, 1000, 10, 2.0, false, 120},
        {"reaching the trigger stays", 2, 990, 50, 1000, 10, 1.0, false, 1000},
        {"passing the trigger restarts at the minimum", 2, 995, 50, 1000, 10, 1.0, false, 50},
        {"a frozen machine stays still", 2, 100, 50, 1000, 10, 1.0, true, 100},
        {"a frozen machine above its trigger still restarts", 2, 2000, 50, 1000, 10, 1.0, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData d{};
        setJackpot(d, 4, c.value, c.minimum, c.trigger, c.rate, c.status);
        // Row 9 gets fixed figures far below its trigger, so whatever it gains comes from the tick
        // and not from the case under test.
        setJackpot(d, 9, 100, 50, 1000, 10, 1);  // another machine
        // The third argument is the row to freeze, with -1 for none.
        panels::jackpotTick(d, c.dt, c.frozen ? 4 : -1);
        EXPECT_DOUBLE_EQ(d.jackpotValue[1][4], c.expected);
        // All three tiers get the same amount (in the cases where none of them passes its trigger).
        if (c.status > 0 && !c.frozen && c.value + c.dt * c.rate < c.trigger / 3) {
            // Growth is a flat amount per tier, not a share of the tier's value. For 100 growing
            // by 5, the tiers go from 33.33, 100 and 300 to 38.33, 105 and 305. The condition
            // above leaves out rows such as 990: its lowest tier would reach 330 + 10 = 340, past
            // its own trigger of 333.33, and restart.
            EXPECT_DOUBLE_EQ(d.jackpotValue[0][4], c.value / 3 + c.dt * c.rate);
            EXPECT_DOUBLE_EQ(d.jackpotValue[2][4], c.value * 3 + c.dt * c.rate);
        }
        // The other machine grows whatever happens to this one.
        EXPECT_DOUBLE_EQ(d.jackpotValue[1][9], 100 + c.dt * 10);
    }
}

// The target is the middle tier's trigger, and the outer two are derived from it: 300 / 3 = 100
// and 300 * 3 = 900. Rows outside the table, on either side, are ignored when writing and read as
// 0.
TEST(JackpotTick, TargetValueSetsTheThreeTriggers) {
    GameData d{};
    panels::applyJackpotTarget(d, 6, 300);
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[0][6], 100);
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[1][6], 300);
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[2][6], 900);
    panels::applyJackpotTarget(d, 25, 300);  // outside the table: nothing
    panels::applyJackpotTarget(d, -1, 300);
    EXPECT_DOUBLE_EQ(panels::jackpotValueAt(d, 1, 25), 0);
}

// jackpotBetValues is indexed by row first and then by bet, the other way round from jackpotValue,
// which has the tier first. Index 2 is the bet that counts. A bet equal to it plays and one coin
// less does not; a row outside the table never plays.
TEST(JackpotBetRule, TheThirdBetValuePlays) {
    GameData d{};
    d.jackpotBetValues[2][2] = 5000;
    d.selectedBet = 5000;
    EXPECT_TRUE(panels::jackpotBetPlays(d, 2));
    d.selectedBet = 4999;
    EXPECT_FALSE(panels::jackpotBetPlays(d, 2));
    EXPECT_FALSE(panels::jackpotBetPlays(d, 30));
}

TEST(FrenzyClock, SecondsToMidnightAndText) {
    struct tm t {};
    t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 57;
    // The count runs to 23:59:59, the last second of the day: 86399 less the seconds already gone.
    // At 23:59:57 that is 86399 - 86397 = 2, and at 00:00:00 the full 86399.
    EXPECT_EQ(panels::secondsToMidnight(t), 2);
    t.tm_hour = 0, t.tm_min = 0, t.tm_sec = 0;
    EXPECT_EQ(panels::secondsToMidnight(t), 86399);
    // 3725 is 3600 + 2 * 60 + 5. Negative input shows as zero, which matters because the
    // countdown's secondsLeft does drop below zero.
    EXPECT_EQ(panels::clockText(3725), "01:02:05");
    EXPECT_EQ(panels::clockText(0), "00:00:00");
    EXPECT_EQ(panels::clockText(-5), "00:00:00");
}

// ---- the panel ------------------------------------------------------------------------------------

class JackpotPanelTest : public PanelTest {
protected:
    // Sets the global row before creating the panel, because createPanel takes no argument to tell
    // it which machine it serves. The scene holds the panel, so the returned pointer is good only
    // while the panel stays in the scene or a test keeps its own reference.
    JackpotPanel* makePanel(int row) {
        locationIndex = row;
        JackpotPanel* panel = JackpotPanel::createPanel();
        // EXPECT rather than ASSERT, since ASSERT macros return void and cannot be used in a
        // function that returns a value.
        EXPECT_NE(panel, nullptr);
        scene()->addChild(panel);
        return panel;
    }
};

TEST_F(JackpotPanelTest, SingleTierLayoutAndBetRule) {
    GameData& d = data();
    d.jackpotBetValues[kSingleTierRow][2] = 1500000;
    d.selectedBet = 1500000;
    JackpotPanel* panel = makePanel(kSingleTierRow);
    EXPECT_FALSE(panel->threeTiers());
    ASSERT_NE(panel->titleLabel, nullptr);
    EXPECT_EQ(panel->miniLabel, nullptr);
    EXPECT_EQ(panel->minBetLabel->getString(), "1,500,000");
    // Long bets are shrunk to the width of seven characters: "1,500,000" has nine, hence 7/9. The
    // three-tier test has the other side, where seven characters keep full size.
    EXPECT_FLOAT_EQ(panel->minBetLabel->getScale(), 7.0f / 9.0f);
    EXPECT_FALSE(panel->frenzyBadge->isVisible());

    // setActiveStatus compares the selected bet with the row's third bet and writes the result
    // back to the shared data as well as to the labels: 2 when the bet plays, 1 when it is too
    // low. It has to be called again after each change of the bet, as below.
    panel->setActiveStatus();
    EXPECT_EQ(d.jackpotStatus[kSingleTierRow], 2);
    EXPECT_EQ(panel->statusLabel->getString(), "YOU ARE PLAYING FOR THE JACKPOT!");
    EXPECT_EQ(panel->jackpotLabel->getColor(), engine::Color3B(15, 29, 92));
    EXPECT_EQ(panel->titleLabel->getColor(), engine::Color3B::WHITE);

    d.selectedBet = 1499999;
    panel->setActiveStatus();
    EXPECT_EQ(d.jackpotStatus[kSingleTierRow], 1);
    EXPECT_EQ(panel->statusLabel->getString(), "INCREASE YOUR BET TO PLAY FOR THE JACKPOT");
    EXPECT_EQ(panel->jackpotLabel->getColor(), engine::Color3B(130, 115, 118));
    EXPECT_EQ(panel->titleLabel->getColor(), engine::Color3B(175, 163, 163));
}

TEST_F(JackpotPanelTest, ThreeTierLayoutGrowsEveryFrameAndFreezes) {
    GameData& d = data();
    d.jackpotBetValues[kThreeTierRow][2] = 750000;
    // The huge trigger keeps every tier from restarting during the test, so growth is the only
    // thing that moves the values. Row 10 has the same figures and stands for a machine whose
    // panel is not open.
    setJackpot(d, kThreeTierRow, 3000, 1000, 1e9, 60, 2);
    setJackpot(d, 10, 3000, 1000, 1e9, 60, 1);
    JackpotPanel* panel = makePanel(kThreeTierRow);
    ASSERT_TRUE(panel->threeTiers());
    EXPECT_EQ(panel->titleLabel, nullptr);
    ASSERT_NE(panel->megaLabel, nullptr);
    EXPECT_EQ(panel->tierBadges.size(), 3u);
    EXPECT_EQ(panel->tierMarkers.size(), 3u);
    EXPECT_FLOAT_EQ(panel->minBetLabel->getScale(), 1.0f);  // "750,000": 7 characters

    harness().step(60);  // one second
    EXPECT_NEAR(d.jackpotValue[1][kThreeTierRow], 3060, 1e-3);  // sixty frames of 1/60 s
    // Labels are compared with the table as it stands now, not with a literal, because the values
    // are sums of many small floating-point steps.
    EXPECT_EQ(panel->jackpotLabel->getString(), numberWithCommas(d.jackpotValue[1][kThreeTierRow]));
    EXPECT_EQ(panel->megaLabel->getString(), numberWithCommas(d.jackpotValue[2][kThreeTierRow]));

    // Freezing is meant for this panel's row alone. Both values are noted first, so that after
    // thirty more frames the frozen one can be checked for exact equality and row 10 for growth.
    panel->setJackpotStatus(true);
    const double frozen = d.jackpotValue[1][kThreeTierRow];
    const double other = d.jackpotValue[1][10];
    harness().step(30);
    EXPECT_DOUBLE_EQ(d.jackpotValue[1][kThreeTierRow], frozen);
    EXPECT_GT(d.jackpotValue[1][10], other);

    d.selectedBet = 750000;
    panel->setActiveStatus();
    for (engine::Sprite* marker : panel->tierMarkers)
        EXPECT_NE(marker->getTexture()->getPath().find("mm_active"), std::string::npos);
    d.selectedBet = 1000;
    panel->setActiveStatus();
    EXPECT_NE(panel->tierBadges.at(0)->getTexture()->getPath().find("mini_inactive"), std::string::npos);
}

TEST_F(JackpotPanelTest, WinnerAnswerAppliesLabelsAndTriggers) {
    GameData& d = data();
    JackpotPanel* panel = makePanel(kSingleTierRow);
    // A marker value: if the refused answer below touched the triggers, 12345 would be gone.
    d.jackpotTrigger[1][kSingleTierRow] = 12345;

    panel->applyWinnerAnswer(paneltest::fixture("winner_absent.json"));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "winner");
    EXPECT_EQ(panel->winAmountLabel->getString(), "250,000");
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[1][kSingleTierRow], 12345);  // no "winner": ignored

    // With a null name the shown name is built from the id, "guest" plus "123". The amount
    // 250000.75 is rounded, not cut, to 250,001.
    panel->applyWinnerAnswer(paneltest::fixture("winner_null_name.json"));
    EXPECT_EQ(panel->winnerId, "123");
    EXPECT_EQ(panel->winnerNameLabel->getString(), "guest123");
    EXPECT_EQ(panel->winAmountLabel->getString(), "250,001");

    // This answer carries a target but no name or amount. Each member is applied on its own, so
    // the triggers change to 100, 300 and 900 while the name from the previous answer stays.
    panel->applyWinnerAnswer(paneltest::fixture("winner_target_only.json"));
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[0][kSingleTierRow], 100);
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[1][kSingleTierRow], 300);
    EXPECT_DOUBLE_EQ(d.jackpotTrigger[2][kSingleTierRow], 900);
    EXPECT_EQ(panel->winnerNameLabel->getString(), "guest123");  // no name: kept
}

TEST_F(JackpotPanelTest, PhotoIsSavedUnderThePlainIdOnly) {
    JackpotPanel* panel = makePanel(kSingleTierRow);
    // save_photo takes the file name from the panel's winnerId, not from the response, so the id
    // is set by hand here instead of going through a winner answer.
    panel->winnerId = "p-777";
    // The test owns this request and shares it between all the responses; it is released once, at
    // the end, after the last response that uses it.
    auto* request = new engine::HttpRequest();
    const std::vector<char> jpeg = paneltest::jpegBytes(8, 8);

    // Bodies that are no picture, and a failed download, leave the placeholder.
    for (const std::string& body : {std::string("GIF89a...."), std::string("{\"error\":\"not found\"}")}) {
        engine::HttpResponse* response = paneltest::makeResponse(request, std::vector<char>(body.begin(), body.end()));
        panel->save_photo(nullptr, response);
        response->release();
    }
    // The bytes are a good picture, so the failed status is the one thing that can keep them from
    // being saved.
    engine::HttpResponse* failed = paneltest::makeResponse(request, jpeg, false);
    panel->save_photo(nullptr, failed);
    failed->release();
    const std::string file = panels::photoPathFor("p-777");
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(file));

    engine::HttpResponse* ok = paneltest::makeResponse(request, jpeg);
    panel->save_photo(nullptr, ok);
    ok->release();
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    EXPECT_EQ(panel->winnerPhoto->getTexture()->getPath(), file);
    // The photo is scaled to 58 units wide whatever its size: the 8-pixel test picture gets 58 / 8
    // = 7.25.
    EXPECT_FLOAT_EQ(panel->winnerPhoto->getScale(), 58.0f / 8.0f);

    // An id that would leave the writable path writes nothing, anywhere.
    panel->winnerId = "../panel-escape";
    // Again the good picture, so that the id alone decides the outcome.
    engine::HttpResponse* escape = paneltest::makeResponse(request, jpeg);
    panel->save_photo(nullptr, escape);
    escape->release();
    const std::filesystem::path outside = std::filesystem::path(env->writable.path()).parent_path() / "panel-escape.jpg";
    EXPECT_FALSE(std::filesystem::exists(outside));
    request->release();
}

TEST_F(JackpotPanelTest, UnsafeWinnerIdFetchesNoPhoto) {
    JackpotPanel* panel = makePanel(kSingleTierRow);
    // The panel already has its winner request when it is made, so the test counts from here
    // instead of from zero. An unsafe id blocks only the photo: the name is still shown.
    const size_t before = panel->getNetworkRequests().size();
    panel->applyWinnerAnswer(paneltest::fixture("winner_unsafe_id.json"));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "Sneaky");
    EXPECT_EQ(panel->getNetworkRequests().size(), before);
    panel->applyWinnerAnswer(paneltest::fixture("winner_full.json"));
    EXPECT_EQ(panel->getNetworkRequests().size(), before + 1);  // the photo request
}

TEST_F(JackpotPanelTest, LeavingDropsTheRequestsInFlight) {
    JackpotPanel* panel = makePanel(kSingleTierRow);
    EXPECT_EQ(panel->getNetworkRequests().size(), 1u);  // getWinner
    // The scene's reference goes away with the removal. Without this one the panel could be
    // destroyed before its request list is read.
    engine::RefPtr<JackpotPanel> keep(panel);
    panel->removeFromParentAndCleanup(true);
    EXPECT_TRUE(panel->getNetworkRequests().empty());
}

// ---- the frenzy popup -----------------------------------------------------------------------------

class JackpotFrenzyTest : public PanelTest {};

TEST_F(JackpotFrenzyTest, CountdownStopsAtMidnightAndALatePressLeavesTheFlagOff) {
    // Three seconds before midnight gives a secondsLeft of 2. The label keeps its initial text of
    // 23:00:00 until the timer first fires, after one second: nothing has changed at 0.9 s, at 1.1
    // s it shows 1 and at 2.1 s it shows 0.
    env->setLocalTime(2024, 1, 2, 23, 59, 57);
    JackpotFrenzy* frenzy = JackpotFrenzy::createFrenzy();
    ASSERT_NE(frenzy, nullptr);
    scene()->addChild(frenzy, 100);
    EXPECT_EQ(frenzy->secondsLeft, 2);
    EXPECT_EQ(frenzy->countdownLabel->getString(), "23:00:00");
    harness().stepSeconds(0.9);
    EXPECT_EQ(frenzy->countdownLabel->getString(), "23:00:00");
    harness().stepSeconds(0.2);
    EXPECT_EQ(frenzy->countdownLabel->getString(), "00:00:01");
    harness().stepSeconds(1.0);
    EXPECT_EQ(frenzy->countdownLabel->getString(), "00:00:00");
    harness().stepSeconds(3.0);
    EXPECT_EQ(frenzy->countdownLabel->getString(), "00:00:00");
    // The timer runs once past zero before it unschedules itself, so a negative secondsLeft is the
    // sign that the day is over, while the label stays at zero.
    EXPECT_LT(frenzy->secondsLeft, 0);
    EXPECT_FALSE(frenzy->isScheduled(&JackpotFrenzy::frenzyTimer));

    // The flag is set first so that the press has to clear it; starting from false, a press that
    // did nothing would pass too.
    data().jackpotFrenzyOn = true;
    frenzy->onClickFrenzy(nullptr);
    EXPECT_FALSE(data().jackpotFrenzyOn);
}

TEST_F(JackpotFrenzyTest, PlayNowSwitchesTheFrenzyOnUntilMidnight) {
    env->setLocalTime(2024, 1, 2, 23, 0, 0);
    Recorder owner;
    JackpotFrenzy* frenzy = JackpotFrenzy::createFrenzy();
    // The popup is given the recorder's address, so the recorder must still exist when the delayed
    // action is sent.
    frenzy->owner = &owner;
    // The popup removes itself from the scene after the press, and the checks below still read it.
    engine::RefPtr<JackpotFrenzy> keep(frenzy);
    scene()->addChild(frenzy, 100);
    harness().step(2);
    ASSERT_TRUE(harness().tap(frenzy->playButton));
    EXPECT_TRUE(data().jackpotFrenzyOn);
    // The flag changes with the tap itself, but the owner is told later: nothing has been recorded
    // yet, and 0.8 seconds on there is exactly one action, with the popup as its sender.
    EXPECT_TRUE(owner.codes.empty());
    harness().stepSeconds(0.8);
    ASSERT_EQ(owner.codes.size(), 1u);
    EXPECT_EQ(owner.codes[0], kActionPlay);
    EXPECT_EQ(owner.senders[0], frenzy);
    EXPECT_EQ(frenzy->getParent(), nullptr);

    // Still on before midnight, off once the day is over.
    engine::Clock::setFixed(paneltest::localEpoch(2024, 1, 2, 23, 59, 58));
    // The popup has left the scene by now, so the end of the frenzy cannot depend on its own
    // countdown. The clock is moved by hand and a little over a second is stepped to give the
    // expiry check time to run.
    harness().stepSeconds(1.1);
    EXPECT_TRUE(data().jackpotFrenzyOn);
    engine::Clock::setFixed(paneltest::localEpoch(2024, 1, 3, 0, 0, 1));
    harness().stepSeconds(1.1);
    EXPECT_FALSE(data().jackpotFrenzyOn);
    EXPECT_DOUBLE_EQ(panels::jackpotFrenzyEnd(), 0);
}

// The end time is kept outside GameData, as one value shared by the whole program. The end second
// itself counts as over: 999 leaves the flag on, 1000 clears it. That expiry also forgets the
// recorded end, which is what the last part relies on when 5000 leaves the flag alone.
TEST(FrenzyEnd, ExpiresOnlyOnceItsTimeHasCome) {
    GameData d{};
    d.jackpotFrenzyOn = true;
    panels::setJackpotFrenzyEnd(1000);
    EXPECT_FALSE(panels::expireJackpotFrenzy(d, 999));
    EXPECT_TRUE(d.jackpotFrenzyOn);
    EXPECT_TRUE(panels::expireJackpotFrenzy(d, 1000));
    EXPECT_FALSE(d.jackpotFrenzyOn);
    // A flag switched on without an end (none recorded) is left alone.
    d.jackpotFrenzyOn = true;
    EXPECT_FALSE(panels::expireJackpotFrenzy(d, 5000));
    EXPECT_TRUE(d.jackpotFrenzyOn);
}

// ---- against the local game server ------------------------------------------------------------------

class JackpotPanelServerTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        // A new environment for each test, so the scene and the game record start fresh; it is
        // made after the base class has done its own set-up.
        env = std::make_unique<paneltest::PanelEnv>();
    }
    void TearDown() override { env.reset(); }
    std::unique_ptr<paneltest::PanelEnv> env;
};

TEST_F(JackpotPanelServerTest, NoWinnerKeepsThePlaceholdersAndTheTriggers) {
    locationIndex = 7;
    env->record.jackpotTrigger[1][7] = 4242;
    JackpotPanel* panel = JackpotPanel::createPanel();
    env->scene->addChild(panel);
    // The request list empties once the server's answer has been dealt with. Checking earlier
    // would prove nothing, as the placeholders are there before any answer comes.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return panel->getNetworkRequests().empty(); }));
    EXPECT_EQ(panel->winnerNameLabel->getString(), "winner");
    EXPECT_EQ(panel->winAmountLabel->getString(), "250,000");
    EXPECT_DOUBLE_EQ(env->record.jackpotTrigger[1][7], 4242);
}

TEST_F(JackpotPanelServerTest, LastWinnerWithNameAmountAndPhoto) {
    const std::string api = server().apiBase();
    // The win has to be on the server before the panel exists, because the panel asks for the last
    // winner when it is created. The player is named first, then wins at location 1, the same row
    // the panel is opened for below.
    ASSERT_NE(paneltest::getNow(api + "/updatePlayerWithFacebook?Version=1&userId=guest-jp&newId=fb-jackpot-1&userName=Lucky_Star")
                  .find("\"flag\":1"),
              std::string::npos);
    ASSERT_NE(paneltest::getNow(api + "/checkWinner?userId=fb-jackpot-1&location=1").find("\"flag\":1"), std::string::npos);

    locationIndex = 1;
    JackpotPanel* panel = JackpotPanel::createPanel();
    env->scene->addChild(panel);
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return panel->winnerId == "fb-jackpot-1"; }));
    // "Lucky_Star" has ten characters, so it is cut to nine plus dots. The amount and target come
    // from the server and are not fixed, so the checks compare with the placeholder and between
    // tiers instead of with set numbers.
    EXPECT_EQ(panel->winnerNameLabel->getString(), "Lucky_Sta...");
    EXPECT_NE(panel->winAmountLabel->getString(), "250,000");
    EXPECT_GT(env->record.jackpotTrigger[1][1], 0);
    EXPECT_DOUBLE_EQ(env->record.jackpotTrigger[2][1], 3 * env->record.jackpotTrigger[1][1]);
    const std::string file = panels::photoPathFor("fb-jackpot-1");
    // The photo is a second request, sent only after the winner is known, hence a second wait.
    // Waiting then for the list to empty lets the response be finished before the sprite's texture
    // is checked.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return engine::FileUtils::getInstance()->isFileExist(file); }));
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return panel->getNetworkRequests().empty(); }));
    EXPECT_EQ(panel->winnerPhoto->getTexture()->getPath(), file);
}
