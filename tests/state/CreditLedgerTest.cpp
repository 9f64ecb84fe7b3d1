/*
 * Books credits, purchases, special items and VIP points on a player record and checks which
 * fields moved and by how much. Most tests take a snapshot, call the ledger and compare the named
 * differences, so a field that moves unexpectedly can fail a case just as a missing one does. The
 * ledger finds its record and machine through the globals _cData and locationIndex, which the
 * fixture points at its own values and puts back afterwards. Cases that must not build on one
 * another start with fresh(); its stake of 100 is the base of many expected numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/QDUserDefaults.h"
#include "support/ScopedWritablePath.h"
#include "state/Snapshot.h"

using statetest::changes;
using statetest::snapshot;

namespace {

// Owns the record the ledger writes to. As _cData is a global pointer, TearDown has to put the old
// one back, or it would point into a destroyed fixture. The clock and the writable path are
// members, so they are in force before SetUp and until after TearDown.
class CreditLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        _savedData = _cData;
        _savedLocation = locationIndex;
        _cData = &record;
        locationIndex = 1;  // Rainforest: no side feature, progressive jackpot
        fresh();
        // Clears the function for the feature minimum bet, so a test starts without one and sets
        // its own if it needs it.
        setFeatureMinimumBetFunction(nullptr);
    }
    void TearDown() override {
        _cData = _savedData;
        locationIndex = _savedLocation;
        setFeatureMinimumBetFunction(nullptr);
        engine::setLogQuiet(false);
    }

    // A record in play: a stake of 100 that plays for the jackpot, and a running river event
    // with the start every check gives it (so that booking a spin win starts none, uploads
    // nothing and leaves the start as it is).
    void fresh() {
        // Wipes everything, including stake and location-dependent figures, so a case that needs
        // another stake sets it after this call.
        record = GameData{};
        record.selectedBet = 100;
        record.jackpotBetLevel = 1;
        record.riverIsActive = 1;
        // Built on the same 1700000000 the clock is pinned to. If one of the two numbers changes,
        // the other has to follow, or the event no longer has the expected start.
        record.lastRiverActiveTime = 1700000000.0 - kRiverEventSeconds + kRiverSecondsShown;
    }

    // Returns the fields that moved, by name. An unchanged field has no entry, so count() tells
    // whether it moved, while reading it with [] gives 0.
    std::map<std::string, double> book(double amount, kCreditAddFromType from, double extra) {
        auto before = snapshot(record);
        addCredit(amount, from, extra);
        return changes(before, snapshot(record));
    }

    GameData record;
    engine::ScopedClock clock{1700000000.0};
    testsupport::ScopedWritablePath writable;

private:
    GameData* _savedData = nullptr;
    int _savedLocation = 0;
};

using Deltas = std::map<std::string, double>;

// Takes the map by value and adds the two fields that move with any amount other than 0: the
// balance and the play-session total.
Deltas withCredits(double amount, Deltas more) {
    more["credits"] = amount;
    more["sessionCreditsTotal"] = amount;
    return more;
}

// The meaning of extra depends on the reason: a price for purchases and bought level-up rewards,
// the kind of win for a spin, the byte to store for the return bonus, the multiplier for the
// time-quest wheel.
struct BookingCase {
    const char* what;
    kCreditAddFromType from;
    double amount;
    double extra;
    Deltas deltas;  // besides credits and the play-session total
};

// The whole map is compared, so a booking that touches one field too many fails too. That is why
// reasons which move just the balance are listed with an empty map.
TEST_F(CreditLedgerTest, EveryReasonBooksExactlyItsFields) {
    // For a spin win, extra 0 fills the credit345 fields, 1 fills the wild fields as well, and 2
    // fills neither. A big win starts at ten times the stake: with a stake of 100, a win of 1000
    // adds the three big-win fields and 999 does not. biggestWinX holds the amount, not the ratio.
    const std::vector<BookingCase> cases = {
        {"purchase", kCreditAddFromPurchase, 1000, 4.99,
         {{"sessionIapCredit", 1000}, {"mixCreditsFromIAP", 1000}, {"purchaseTimes", 1}, {"totalMoneySpent", 4.99}}},
        {"purchase without price", kCreditAddFromPurchase, 1000, 0,
         {{"sessionIapCredit", 1000}, {"mixCreditsFromIAP", 1000}}},
        {"lizard bank", kCreditAddFromLizardBank, 500, 1.99,
         {{"sessionLizardCredit", 500}, {"mixCreditsFromLizard", 500}, {"machinelessWin", 500},
          {"purchaseTimes", 1}, {"totalMoneySpent", 1.99}}},
        {"line win", kCreditAddFromSpinWin, 300, 0,
         {{"levelSpinWinCount", 1}, {"machineSpins[1]", 1}, {"machineWins[1]", 300}, {"machineWagers[1]", 100},
          {"credit345", 300}, {"credit345ForTourney", 300}, {"session345Credit", 300}, {"level345Credit", 300},
          {"sessionWagerByEvent[0][0]", 100}, {"sessionSpinsByEvent[0][0]", 1}, {"sessionOffEventSpins[0][0]", 1},
          {"biggestWinX", 300}, {"sessionBiggestWin", 300}}},
        {"wild line win of 10 x the bet", kCreditAddFromSpinWin, 1000, 1,
         {{"levelSpinWinCount", 1}, {"machineSpins[1]", 1}, {"machineWins[1]", 1000}, {"machineWagers[1]", 100},
          {"credit345", 1000}, {"credit345ForTourney", 1000}, {"session345Credit", 1000}, {"level345Credit", 1000},
          {"wildCredit", 1000}, {"wildCreditForTourney", 1000}, {"sessionWildCredit", 1000}, {"levelWildCredit", 1000},
          {"sessionWagerByEvent[0][0]", 100}, {"sessionSpinsByEvent[0][0]", 1}, {"sessionOffEventSpins[0][0]", 1},
          {"biggestWinX", 1000}, {"sessionBiggestWin", 1000},
          {"sessionBigWinCount", 1}, {"lastBigWin", 1000}, {"totalBigWins", 1}}},
        {"feature win of 9.99 x the bet", kCreditAddFromSpinWin, 999, 2,
         {{"levelSpinWinCount", 1}, {"machineSpins[1]", 1}, {"machineWins[1]", 999}, {"machineWagers[1]", 100},
          {"sessionWagerByEvent[0][0]", 100}, {"sessionSpinsByEvent[0][0]", 1}, {"sessionOffEventSpins[0][0]", 1},
          {"biggestWinX", 999}, {"sessionBiggestWin", 999}}},
        {"free spins", kCreditAddFromFreeSpins, 700, 0,
         {{"levelStatueCredit", 700}, {"sessionStatueCredit", 700}, {"sessionStatueWinCount", 1},
          {"levelStatusWinCount", 1}, {"statueWinCount", 1}, {"statueWinCountForTourney", 1}}},
        {"bonus game", kCreditAddFromBonusGame, 5000, 0,
         {{"levelFeatureCredit", 5000}, {"sessionFeatureCredit", 5000}, {"sessionFeatureWinCount", 1},
          {"levelFeatureWinCount", 1}, {"featureWinCount", 1}, {"featureWinCountforTourney", 1}}},
        {"jackpot", kCreditAddFromJackpot, 9000, 0,
         {{"levelJackpotCredit", 9000}, {"sessionJackpotCredit", 9000}, {"sessionJackpotWinCount", 1},
          {"levelJackpotWinCount", 1}, {"jackpotWinCount", 1}, {"jackpotWinCountforTourney", 1}}},
        {"lucky challenge", kCreditAddFromLuckyChallenge, 400, 0, {}},
        {"level-up reward", kCreditAddFromLevelUp, 2000, 0, {{"mixCreditsLevelUp", 2000}, {"sessionLevelUpCredit", 2000}}},
        {"bought level-up reward", kCreditAddFromLevelUp, 2000, 4.99,
         {{"mixCreditsLevelUp", 2000}, {"sessionLevelUpCredit", 2000}, {"sessionLevelUpPurchases", 1},
          {"sessionLevelUpPurchaseCredit", 4.99}}},
        {"pending award", kCreditAddFromPendingAward, 300, 0, {}},
        {"return bonus", kCreditAddFromReturnBonus, 800, 3,
         {{"mixCreditsReturnBonus", 800}, {"sessionReturnBonusCredit", 800}, {"returnBonusHistory", 3},
          {"machinelessWin", 800}}},
        {"jackpot collect", kCreditAddFromJackpotCollect, 300, 0, {}},
        {"monthly card", kCreditAddFromReturnBonusStreak, 50000, 0,
         {{"sessionCardCredit", 50000}, {"mixCreditsCard", 50000}, {"mixCardCollectedCount", 1},
          {"machinelessWin", 50000}, {"scratchCount", 1}}},
        {"wheel, extra 0", kCreditAddFromWheelOfWealth, 250, 0,
         {{"sessionCreditBySource[2]", 250}, {"sessionCountBySource[2]", 1}, {"machineWins[1]", 250}}},
        {"wheel, other extra", kCreditAddFromWheelOfWealth, 250, 5,
         {{"sessionCreditBySource[3]", 250}, {"sessionCountBySource[3]", 1}, {"machineWins[1]", 250}}},
        {"jackpot scratch", kCreditAddFromJackpotScratch, 600, 0,
         {{"sessionCreditBySource[7]", 600}, {"sessionCountBySource[7]", 1}, {"machineWins[1]", 600}}},
        {"gift game", kCreditAddFromGiftGame, 650, 0,
         {{"sessionCreditBySource[5]", 650}, {"sessionCountBySource[5]", 1}, {"machineWins[1]", 650}}},
        {"scratch card that paid", kCreditAddFromScratchCard, 120, 0,
         {{"sessionScratchWinCount", 1}, {"sessionScratchCount", 1}, {"sessionScratchCredit", 120},
          {"mixCreditsScratch", 120}, {"machinelessWin", 120}}},
        {"scratch card that did not pay", kCreditAddFromScratchCard, 0, 0, {{"sessionScratchCount", 1}}},
        {"bet of faith", kCreditAddFromBetOfFaith, 90, 0, {{"sessionSource18Credit", 90}, {"machinelessWin", 90}}},
        {"friend gift", kCreditAddFromFriendGift, 80, 0, {{"mixCreditsFromFriend", 80}, {"machinelessWin", 80}}},
        {"tournament", kCreditAddFromTournament, 1000, 0, {}},
        {"video", kCreditAddFromVideo, 70, 0,
         {{"sessionVideoCredit", 70}, {"mixCreditsVideo", 70}, {"machinelessWin", 70}}},
        {"external reward", kCreditAddFromExternalReward, 60, 0,
         {{"mixCreditsNotification", 60}, {"sessionNotificationCredit", 60}, {"machinelessWin", 60}}},
        {"time-quest wheel", kCreditAddFromTimeQuestWheel, 50, 3,
         {{"machinelessWin", 50}, {"sessionWheelPurchaseCredit", 50}, {"mixTotalWheelCredits", 50},
          {"sessionWheelPurchaseSpins", 1}, {"mixTotalWheelSpins", 1}, {"mixTotalWheelMultipliers", 3}}},
        {"river", kCreditAddFromRiver, 40, 0, {{"machinelessWin", 40}}},
        {"double-up", kCreditAddFromDoubleWin, 30, 0,
         {{"machineWins[1]", 30}, {"sessionDoubleGameCount", 1}, {"sessionDoubleGameCredit", 30}}},
        {"correction", kCreditAddFromCorrection, -500, 0, {}},
        {"unused reason 15", static_cast<kCreditAddFromType>(15), 20, 0, {}},
        {"unused reason 17", static_cast<kCreditAddFromType>(17), 20, 0, {}},
        {"unused reason 19", static_cast<kCreditAddFromType>(19), 20, 0, {}},
        {"reason above 27", static_cast<kCreditAddFromType>(99), 20, 0, {}},
    };
    for (const auto& c : cases) {
        // Needed because some fields depend on what came before: after a win of 1000, a win of 300
        // would no longer move sessionBiggestWin.
        fresh();
        // An amount of 0 moves no credits, and an entry of 0 in the expected map would not match a
        // missing one, so the two credit fields are left out.
        Deltas expected = c.amount != 0 ? withCredits(c.amount, c.deltas) : c.deltas;
        EXPECT_EQ(book(c.amount, c.from, c.extra), expected) << c.what;
    }
}

// A feature win goes through the ledger as a spin win, then under its own reason, then as a
// negative correction: 5000 + 5000 - 5000 leaves 5000. The spin win counts the run and its stake,
// the second booking counts the feature, and the correction takes back the credits without
// touching a counter.
TEST_F(CreditLedgerTest, FeatureWinBookedThreeTimesRaisesCreditsOnce) {
    record.credits = 10000;
    struct Case { kCreditAddFromType reason; const char* counter; };
    const Case cases[] = {
        {kCreditAddFromFreeSpins, "statueWinCount"},
        {kCreditAddFromBonusGame, "featureWinCount"},
        {kCreditAddFromJackpot, "jackpotWinCount"},
    };
    for (const auto& c : cases) {
        // The cases share one record and its credits add up, so each is measured from its own
        // snapshot.
        auto before = snapshot(record);
        addCredit(5000, kCreditAddFromSpinWin, 2.0);
        addCredit(5000, c.reason, 0);
        addCredit(-5000, kCreditAddFromCorrection, 0);
        auto diff = changes(before, snapshot(record));
        EXPECT_EQ(diff["credits"], 5000) << c.counter;
        EXPECT_EQ(diff["sessionCreditsTotal"], 5000) << c.counter;
        EXPECT_EQ(diff[c.counter], 1) << c.counter;
        EXPECT_EQ(diff["levelSpinWinCount"], 1) << c.counter;
        // The run is one spin of the machine, also for a jackpot.
        EXPECT_EQ(diff["machineSpins[1]"], 1) << c.counter;
        EXPECT_EQ(diff["machineWagers[1]"], 100) << c.counter;
        EXPECT_EQ(diff["sessionSpinsByEvent[0][0]"], 1) << c.counter;
        // A spin win with extra 2 stays out of the line-win figures, so the field has no entry at
        // all.
        EXPECT_EQ(diff.count("credit345"), 0u) << c.counter;
    }
}

TEST_F(CreditLedgerTest, MonthlyCardCreditRecordsTheTimeOfItsWheel) {
    addCredit(50000, kCreditAddFromReturnBonusStreak, 0);
    // The exact comparison works because the clock is pinned. The time goes to the user defaults,
    // not to the record, so the snapshots of the table test cannot show it.
    EXPECT_EQ(QDUserDefaults::standardUserDefaults()->doubleForKey("LAST_WHEEL_NEW_TIME"), 1700000000.0);
}

// The history moves up by one byte and the new value fills the lowest: 0x0102 becomes 0x010200,
// and adding 3 gives 0x010203. The amount of 100 plays no part in it.
TEST_F(CreditLedgerTest, ReturnBonusHistoryKeepsOneByteADay) {
    record.returnBonusHistory = 0x0102;
    addCredit(100, kCreditAddFromReturnBonus, 3);
    EXPECT_EQ(record.returnBonusHistory, 0x010203);
}

// The per-machine arrays are not indexed by the row alone: row 20 uses entry 17 and row 21 entry
// 18, while 0 and 16 keep their number.
TEST_F(CreditLedgerTest, HighRollerMachinesKeepTheirOwnFiguresAndEmptyRowsNone) {
    struct Case { int row; int entry; };
    const Case cases[] = {{20, 17}, {21, 18}, {16, 16}, {0, 0}};
    for (const auto& c : cases) {
        fresh();
        locationIndex = c.row;
        addCredit(300, kCreditAddFromSpinWin, 0);
        // The double-up adds to the machine's wins, 300 + 50 = 350, but is no spin: the spins stay
        // at 1 and the wagers at 100.
        addCredit(50, kCreditAddFromDoubleWin, 0);
        EXPECT_EQ(record.machineSpins[c.entry], 1) << c.row;
        EXPECT_EQ(record.machineWins[c.entry], 350) << c.row;
        EXPECT_EQ(record.machineWagers[c.entry], 100) << c.row;
    }
    // A row without a machine (or outside the table) books no per-machine figure and
    // writes nothing outside the arrays (the sanitizer build checks the latter).
    for (int row : {17, 19, 22, 24, 25, -1, 1000}) {
        fresh();
        locationIndex = row;
        auto before = snapshot(record);
        addCredit(300, kCreditAddFromSpinWin, 0);
        addCredit(50, kCreditAddFromWheelOfWealth, 0);
        auto diff = changes(before, snapshot(record));
        for (const auto& [name, delta] : diff) {
            // True if the name does not begin with "machine". machinelessWin begins that way too,
            // so a reason that books it could not be used in this loop.
            EXPECT_EQ(name.rfind("machine", 0), std::string::npos) << row << " " << name;
        }
        // Without a machine the credits and the general spin count are still booked: 300 + 50, and
        // one spin.
        EXPECT_EQ(diff["credits"], 350) << row;
        EXPECT_EQ(diff["levelSpinWinCount"], 1) << row;
    }
}

// The cell is [feature kind][event on]. Row 0 is kind 1 and goes to [1][1] on the Monday slot's
// day and to [1][0] on another; row 4 is kind 3 and follows the Friday slot; row 1 is kind 0 and
// follows the frenzy flag. The gift and money-meter machines stay in column 0 even with all three
// slots set to today.
TEST_F(CreditLedgerTest, SpinWinCountsByTheMachinesWeekdayEvent) {
    const int today = engine::Clock::weekday();
    // Three days on differs from today for any weekday from 0 to 6, and the remainder keeps it in
    // that range: 5 gives 8 % 7 = 1.
    const int otherDay = (today + 3) % 7;
    struct Case {
        const char* what;
        int row;
        int bet;
        bool frenzyOn;
        int monday, tuesday, friday;
        const char* spins;  // the sessionSpinsByEvent cell that counts
        // In spite of the field's name, event days count here too. What decides is the stake: a
        // feature machine needs its minimum bet, so 5000 counts and 4999 does not.
        bool offEvent;      // whether sessionOffEventSpins counts too
    };
    const Case cases[] = {
        {"jackpot machine, frenzy on", 1, 100, true, otherDay, otherDay, otherDay, "[0][1]", true},
        {"wheel machine on its day", 0, 5000, false, today, otherDay, otherDay, "[1][1]", true},
        {"wheel machine below the feature bet", 0, 4999, false, today, otherDay, otherDay, "[1][1]", false},
        {"wheel machine on another day", 0, 5000, false, otherDay, otherDay, otherDay, "[1][0]", true},
        {"jackpot-scratch machine on a frenzy day", 4, 5000, false, otherDay, otherDay, today, "[3][1]", true},
        {"mystery-gift machine", 2, 5000, false, today, today, today, "[2][0]", true},
        {"money-meter machine", 6, 5000, false, today, today, today, "[4][0]", true},
    };
    // One minimum for all rows. The jackpot machine's stake of 100 lies far below it and still
    // counts, so the minimum does not apply to kind 0.
    setFeatureMinimumBetFunction([](int) { return 5000.0; });
    for (const auto& c : cases) {
        fresh();
        record.selectedBet = c.bet;
        record.jackpotFrenzyOn = c.frenzyOn;
        record.mondaySlot = c.monday;
        record.tuesdaySlot = c.tuesday;
        record.fridaySlot = c.friday;
        locationIndex = c.row;
        auto diff = book(100, kCreditAddFromSpinWin, 0);
        const std::string cell = c.spins;
        EXPECT_EQ(diff["sessionSpinsByEvent" + cell], 1) << c.what;
        // The wager is the stake of the case, not the 100 that was won.
        EXPECT_EQ(diff["sessionWagerByEvent" + cell], c.bet) << c.what;
        EXPECT_EQ(diff["sessionOffEventSpins" + cell], c.offEvent ? 1 : 0) << c.what;
    }
}

// Without a function to ask, no stake is high enough for a feature machine, not even 100,000,000.
TEST_F(CreditLedgerTest, NoFeatureBetTableMeansNoOffEventSpinsForFeatureMachines) {
    locationIndex = 0;  // wheel machine
    record.selectedBet = 100000000;
    auto diff = book(100, kCreditAddFromSpinWin, 0);
    // Adds up both columns, so the result does not depend on whether today is the wheel's event
    // day.
    EXPECT_EQ(diff.count("sessionOffEventSpins[1][0]") + diff.count("sessionOffEventSpins[1][1]"), 0u);
}

// Ten times a stake of 0 is 0, so a bare comparison would call any win a big one. The stake has to
// be above 0 for that, while the biggest win is recorded without one.
TEST_F(CreditLedgerTest, SpinWinWithoutAStakeIsNoBigWin) {
    record.selectedBet = 0;
    addCredit(100, kCreditAddFromSpinWin, 0);
    EXPECT_EQ(record.totalBigWins, 0);
    EXPECT_EQ(record.sessionBigWinCount, 0.0);
    EXPECT_EQ(record.biggestWinX, 100.0);
}

// An int counter drops the fraction, so 150.9 is booked as 150, while double fields keep it. Past
// either end of the range the counter stops at INT_MAX or INT_MIN instead of overflowing. The
// bookings build on one another, so the order matters.
TEST_F(CreditLedgerTest, IntegerCountersTruncateAndHoldTheirRange) {
    addCredit(150.9, kCreditAddFromSpinWin, 1);
    EXPECT_EQ(record.credit345, 150);
    EXPECT_EQ(record.sessionWildCredit, 150);
    EXPECT_EQ(record.level345Credit, 150.9);
    addCredit(1e12, kCreditAddFromSpinWin, 0);  // far above what an int holds
    EXPECT_EQ(record.credit345, INT_MAX);
    EXPECT_EQ(record.credits, 150.9 + 1e12);
    addCredit(-1e12, kCreditAddFromLevelUp, 0);
    EXPECT_EQ(record.sessionLevelUpCredit, INT_MIN);
}

// All four entry points have to return before touching the record when _cData is null; a
// dereference would crash the test.
TEST_F(CreditLedgerTest, NothingIsBookedWithoutARecord) {
    _cData = nullptr;
    addCredit(100, kCreditAddFromSpinWin, 0);
    addPurchase(5);
    addSpecialItem(kSpecialItemScratcher, 3, kItemAddFromPurchase, 1.99);
    addVipPoints(100);
    _cData = &record;
    EXPECT_EQ(record.credits, 0.0);
}

// A price of 0 or less neither counts as a purchase nor changes the money spent, so -1 does not
// lower the total. The purchase without a price in the table above rests on the same rule.
TEST_F(CreditLedgerTest, PurchaseCountsOnlyAPositivePrice) {
    const struct { double price; int times; double spent; } cases[] = {
        {4.99, 1, 4.99}, {0, 0, 0}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        fresh();
        addPurchase(c.price);
        EXPECT_EQ(record.purchaseTimes, c.times) << c.price;
        EXPECT_EQ(record.totalMoneySpent, c.spent) << c.price;
    }
}

// The item chooses the stock field that grows by the count, and a price above 0 is booked as a
// purchase as well. Wheel spins add their price to mixMoneyForScratcher, like scratchers, but
// leave the scratch purchase counters alone.
TEST_F(CreditLedgerTest, SpecialItemsAddTheirStockAndBookThePrice) {
    struct Case { kSpecialItemType item; int count; double price; statetest::Snapshot deltas; };
    const Case cases[] = {
        {kSpecialItemScratcher, 30, 9.99,
         {{"scratchCount", 30}, {"sessionScratchPurchases", 1}, {"mixScratchWinCount", 1},
          {"mixMoneyForScratcher", 9.99}, {"purchaseTimes", 1}, {"totalMoneySpent", 9.99}}},
        {kSpecialItemWheelSpin, 5, 1.99,
         {{"whSpins", 5}, {"mixMoneyForScratcher", 1.99}, {"purchaseTimes", 1}, {"totalMoneySpent", 1.99}}},
        {kSpecialItemTicket, 2, 0, {{"bofTickets", 2}}},
    };
    for (const auto& c : cases) {
        fresh();
        auto before = snapshot(record);
        addSpecialItem(c.item, c.count, kItemAddFromPurchase, c.price);
        EXPECT_EQ(changes(before, snapshot(record)), c.deltas) << c.item;
    }
}

// Points are what is left towards the next tier, not a lifetime sum. 12500 pays 2000 for tier 1
// and 10000 for tier 2 and leaves 500. Climbing all nine tiers costs 78,562,000, of which the last
// takes 40,000,000; beyond that the points just pile up. A level outside 0 to 9 is first brought
// into that range, so -3 with 2000 points ends at level 1.
TEST_F(CreditLedgerTest, VipPointsClimbTheLadderAndStopAtTheTop) {
    struct Case { int level; int points; double gain; int levelAfter; int pointsAfter; };
    const Case cases[] = {
        {0, 0, 1999, 0, 1999},
        {0, 0, 2000, 1, 0},
        {0, 0, 12500, 2, 500},                   // two tiers in one gain
        {0, 0, 1e9, 9, 1000000000 - 78562000},   // every tier, never past the top
        {8, 0, 40000000, 9, 0},
        {8, 0, 39999999, 8, 39999999},
        {9, 5, 1000, 9, 1005},                   // at the top the points only grow
        {12, 0, 10, 9, 10},                      // a level from the server above the top
        {-3, 0, 2000, 1, 0},                     // and below the bottom
        {0, 100, 0.9, 0, 100},                   // the sum is truncated
        {9, INT_MAX - 1, 1e12, 9, INT_MAX},      // the counter holds its range
    };
    for (const auto& c : cases) {
        fresh();
        record.vipLevel = c.level;
        record.vipPoint = c.points;
        addVipPoints(c.gain);
        EXPECT_EQ(record.vipLevel, c.levelAfter) << c.level << " + " << c.gain;
        EXPECT_EQ(record.vipPoint, c.pointsAfter) << c.level << " + " << c.gain;
    }
}

TEST_F(CreditLedgerTest, VipPointsLogWhereTheClimbStops) {
    // Has to exist before the call to catch its line. The gain is the 12500 of the ladder test, so
    // the line shows the state after both steps, not the one in between.
    engine::LogCapture capture;
    addVipPoints(12500);
    EXPECT_TRUE(capture.contains("viplevel=2, vipPoints=500"));
}

TEST_F(CreditLedgerTest, FeatureKindOfEveryMachineRowOutsideARiverEvent) {
    // The kinds are the numbers that choose the first index of the ByEvent cells above. Rows 17 to
    // 19 are left out, and so are the rows after 21.
    const std::map<int, int> kinds = {
        {0, 1}, {1, 0}, {2, 2}, {3, 0}, {4, 3}, {5, 0}, {6, 4}, {7, 1}, {8, 0}, {9, 2},
        {10, 0}, {11, 3}, {12, 0}, {13, 4}, {14, 0}, {15, 4}, {16, 2}, {20, 1}, {21, 0},
    };
    for (const auto& [row, kind] : kinds) EXPECT_EQ(checkRiverState(row), kind) << row;
}

}  // namespace
