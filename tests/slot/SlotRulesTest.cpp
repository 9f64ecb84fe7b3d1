// The outcome rules on the game record: the stake and the piggy bank, the line win in credits,
// the forced rules and caps of the field, the fallback draw, the feature awards, the kill streak
// and the record of a run.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/Globals.h"
#include "slot/math/BetTables.h"
#include "slot/math/SlotRules.h"
#include "state/MachineStats.h"
#include "tests/slot/ReelRuleBuilder.h"

namespace {

// Stands in for the game's side of SlotHooks. Each callback only counts its calls, and the combo
// callback also keeps its last arguments, so a test can check how often the rules notify and with
// what, without any interface attached.
struct CountingHooks : SlotHooks {
    int betIndex = 0, tournament = 0, totalNow = 0, progress = 0, stopAnimations = 0, ads = 0, combos = 0;
    int lastStreak = 0, lastRatio = 0;
    bool lastBig = false;
    double lastBonus = 0;
    void onUpdateBetIndex() override { ++betIndex; }
    void onUpdateTournament() override { ++tournament; }
    void onUpdateTotalNow() override { ++totalNow; }
    void onGameProgressCountsUp() override { ++progress; }
    void onStopWaitingAnimations() override { ++stopAnimations; }
    void onRequestInterstitial() override { ++ads; }
    // The arguments overwrite those of the previous call, so after several runs the last* fields
    // describe the latest banner only, while combos counts all of them.
    void onComboAnimation(int streak, double bonus, bool big, int ratio) override {
        ++combos;
        lastStreak = streak;
        lastBonus = bonus;
        lastBig = big;
        lastRatio = ratio;
    }
};

// Holds one game record, reel distribution, line hand, scripted random source and hook counter per
// test. SlotRules objects made by rules() work on these shared members, so a test may change the
// record or reload the tables after building the rules and the next call sees it.
class SlotRulesTest : public ::testing::Test {
protected:
    // The two globals outlive a test, so they are reset here. The record is built fresh, with a
    // level and credits high enough that the stake can be paid and no rescue alters the drawn
    // field.
    void SetUp() override {
        locationIndex = 0;
        gameCount = 0;
        data = std::make_unique<GameData>();
        data->level = 20;  // no low-credit rescue unless a test asks for it
        data->credits = 1e9;
        load(slottest::ReelRules{});
    }

    // Replaces the reel table and the line payouts together, because calcResult needs lines and
    // payouts that belong to the same rule. The fatal assertion returns only from this helper:
    // when a test body calls load, the test itself runs on after a failure.
    void load(const slottest::ReelRules& r) {
        dist.load_from_dictionary(r.build());
        ASSERT_EQ(dist.load_state, 2) << dist.load_error;
        hand.load_lines(dist.line_patterns);
        hand.load_playmodes(r.build());
        hand.bet_set(3);
    }

    // Builds a new object on each call. State kept in the rules, such as wonLines and
    // firstBigWinIndex, is therefore separate per object, while the game record, tables and random
    // script are common to all of them.
    SlotRules rules() { return SlotRules(*data, dist, hand, rnd, &hooks); }

    // Mostly used with L4, which has no payout row in the tables of those tests, so only the cells
    // set afterwards can win.
    void fill(SlotField& f, int symbol) {
        for (auto& row : f)
            for (auto& c : row) c = symbol;
    }

    std::unique_ptr<GameData> data;
    vorsk_distribution dist{77};
    bet_hand hand;
    ScriptedSlotRandom rnd;
    CountingHooks hooks;
};

}  // namespace

// With a stake of 12500 the bank gains a share that shrinks as it fills: 10000 is 80 percent, 8750
// is 70, 7500 is 60, 250 is 2, and a very full bank gains nothing. The pair 24999 and 25000 pins
// the edge: a bank equal to a row's limit already belongs to the next row.
TEST_F(SlotRulesTest, PiggyBankGrowsByTheFirstRowAboveTheBank) {
    struct Case {
        double bank;
        double added;
    } cases[] = {{20000, 10000}, {24999, 10000}, {25000, 8750}, {99999.5, 7500}, {1e6, 250}, {3e9, 0}};
    for (const Case& c : cases) {
        data->lizardBank = c.bank;
        data->selectedBet = 12500;
        // Every prepared spin takes the stake, so the credits are put back for each case.
        data->credits = 1e9;
        SlotRules r = rules();
        ASSERT_TRUE(r.runPrepare());
        EXPECT_DOUBLE_EQ(data->lizardBank - c.bank, c.added) << c.bank;
    }
}

TEST_F(SlotRulesTest, PreparedSpinTakesTheStakeAndKeepsFiftyStakes) {
    data->selectedBet = 3000;
    data->credits = 100000;
    SlotRules r = rules();
    // Sixty old stakes of 1 overfill the history. After the spin 50 must remain with the new 3000
    // last, which shows that the oldest entries are the ones dropped.
    for (int i = 0; i < 60; ++i) data->betValues.push_back(1);
    ASSERT_TRUE(r.runPrepare());
    EXPECT_EQ(data->gameState, kGameStatePrepared);
    EXPECT_EQ(data->currentBet, 3000);
    EXPECT_EQ(data->betValues.size(), 50u);
    EXPECT_EQ(data->betValues.back(), 3000);
    EXPECT_EQ(data->sessionWagered, 3000);
    EXPECT_DOUBLE_EQ(data->levelCreditSpent, 3000);
    EXPECT_EQ(data->spinCount, 1);
    EXPECT_EQ(data->sessionSpinCount, 1);
    EXPECT_EQ(hooks.betIndex, 1);
    EXPECT_EQ(hooks.tournament, 1);
    // The total is announced twice in one prepared spin, while the other hooks counted here fire
    // once.
    EXPECT_EQ(hooks.totalNow, 2);
    EXPECT_EQ(hooks.progress, 1);
    EXPECT_EQ(hooks.stopAnimations, 1);
    // The win is only prepared: crediting it is the spin road's.
    EXPECT_DOUBLE_EQ(data->credits, 97000);
}

// The credits are one short of the bet. A refusal must take nothing and count no spin, yet it
// still puts the reel configuration back to 0, clears the end-spin counter and the switch money,
// and notes the current credits as the money before a switch.
TEST_F(SlotRulesTest, RefusedSpinLeavesTheStakeAndTheEndConfiguration) {
    data->selectedBet = 5000;
    data->credits = 4999;
    data->defaultConfig = 2;
    data->playingReelConfig = 2;
    data->endSpinCount = 7;
    data->moneyForSwitch = 100;
    SlotRules r = rules();
    EXPECT_FALSE(r.runPrepare());
    EXPECT_EQ(data->gameState, kGameStateLowCredits);
    EXPECT_FALSE(data->riskyMode);
    EXPECT_DOUBLE_EQ(data->credits, 4999);
    EXPECT_EQ(data->defaultConfig, 0);
    EXPECT_EQ(data->playingReelConfig, 0);
    EXPECT_EQ(data->endSpinCount, 0);
    EXPECT_DOUBLE_EQ(data->moneyForSwitch, 0);
    EXPECT_DOUBLE_EQ(data->moneyBeforeSwitch, 4999);
    EXPECT_EQ(data->spinCount, 0);
}

// The cases bracket the limit closely: 3000 of 3300 is about 0.909 of the credits and risky, 3000
// of 3334 is about 0.8998 and not.
TEST_F(SlotRulesTest, RiskyModeWhenTheBetIsMostOfTheCredits) {
    struct Case {
        double credits;
        bool risky;
    } cases[] = {{3000, true}, {3300, true}, {3334, false}, {100000, false}};
    for (const Case& c : cases) {
        data->selectedBet = 3000;
        data->credits = c.credits;
        SlotRules r = rules();
        data->currentBet = data->selectedBet;
        r.runPrepare();
        EXPECT_EQ(data->riskyMode, c.risky) << c.credits;
    }
}

TEST_F(SlotRulesTest, LineWinInCreditsUsesSixtyFourBits) {
    slottest::ReelRules r;
    r.payouts = {{"L1", {0, 0, 0, 0, 2}}, {"L2", {0, 0, 0, 0, 5}}, {"L3", {0, 0, 0, 0, 10}}, {"H1", {0, 0, 0, 0, 1}}};
    std::vector<std::string> step{"1-1-1-1-1", "2-2-2-2-2", "3-3-3-3-3"};
    for (int i = 0; i < 17; ++i) step.push_back("4-4-4-4-4");
    r.steps = {step};
    load(r);
    ASSERT_EQ(hand.number_of_played_lines(), 20);
    SlotField f;
    for (int i = 0; i < 5; ++i) {
        f[0][i] = kSymbolL1;
        f[1][i] = kSymbolL2;
        f[2][i] = kSymbolL3;
        f[3][i] = kSymbolL4;
    }
    // The this-> is needed: the new local variable is already in scope in its own initialiser and
    // hides the fixture method of the same name.
    SlotRules rules = this->rules();
    data->currentBet = 1500;
    // The three paying lines give 2 + 5 + 10 = 17, and the stake is spread over all 20 lines:
    // 25500 / 20 = 1275.
    EXPECT_DOUBLE_EQ(rules.calcResult(f), 1275);  // 1500 x 17 / 20
    EXPECT_EQ(rules.wonLines.size(), 3u);

    // One line paying 1: on 20 lines at 3,000, and on 7 lines at 1,500 (truncated).
    fill(f, kSymbolL4);
    // Only one of the 20 lines runs along row 0, so H1 pays once: 3000 x 1 / 20 = 150.
    for (int i = 0; i < 5; ++i) f[0][i] = kSymbolH1;
    data->currentBet = 3000;
    EXPECT_DOUBLE_EQ(rules.calcResult(f), 150);
    // Seven lines do not divide the stake evenly: 1500 / 7 = 214.28, and the fraction is dropped.
    // The existing rules object must pick up the reloaded lines for this to hold.
    r.steps = {{"1-1-1-1-1", "2-2-2-2-2", "3-3-3-3-3", "2-2-2-2-2", "3-3-3-3-3", "2-2-2-2-2", "3-3-3-3-3"}};
    load(r);
    data->currentBet = 1500;
    EXPECT_DOUBLE_EQ(rules.calcResult(f), 214);

    // The top bet times 50 overflows 32 bits.
    r.payouts = {{"H1", {0, 0, 0, 0, 50}}};
    r.steps = {{"1-1-1-1-1"}};
    load(r);
    data->currentBet = betLadder[22];
    EXPECT_DOUBLE_EQ(rules.calcResult(f), 5e9);

    // Nothing paid: no won lines.
    fill(f, kSymbolL4);
    EXPECT_DOUBLE_EQ(rules.calcResult(f), 0);
    // The list still held a win from the call before, so this also checks that calcResult clears
    // it instead of appending.
    EXPECT_TRUE(rules.wonLines.empty());
}

// The line H2 H2 W1 H2 L1 is a run of four H2 with one wild, worth 10. During free spins that
// value is multiplied by the wild's own payout for as many wilds as the run contains, so the first
// entry of the W1 row decides here.
TEST_F(SlotRulesTest, FreeSpinWildMultiplierUsesTheWildsOfTheRun) {
    struct Case {
        std::vector<double> wild;
        bool freeSpins;
        double expected;
    } cases[] = {
        {{0, 0, 5, 10, 50}, false, 10 * 1000 / 1},  // outside free spins the line pays its value
        {{0, 0, 5, 10, 50}, true, 0},               // one wild: the wild's payout for 1 is 0
        {{3, 0, 5, 10, 50}, true, 30 * 1000 / 1},   // x3 for one wild
    };
    for (const Case& c : cases) {
        slottest::ReelRules r;
        r.payouts = {{"H2", {0, 0, 8, 10, 60}}, {"W1", c.wild}};
        r.steps = {{"1-1-1-1-1"}};
        load(r);
        SlotField f;
        fill(f, kSymbolL4);
        const int line[5] = {kSymbolH2, kSymbolH2, kSymbolWild, kSymbolH2, kSymbolL1};
        for (int i = 0; i < 5; ++i) f[0][i] = line[i];
        data->bonusSpinStageOn = c.freeSpins;
        data->currentBet = 1000;
        SlotRules rules = this->rules();
        EXPECT_DOUBLE_EQ(rules.calcResult(f), c.expected);
        // A multiplier of 0 brings the win down to nothing, but the line is still recorded as won,
        // with a payout of 0.
        ASSERT_EQ(rules.wonLines.size(), 1u);
        // The first element of a record is the line's payout before the stake is applied, hence
        // the division by 1000.
        EXPECT_EQ(rules.wonLines[0].asValueVector()[0].asInt(), static_cast<int>(c.expected / 1000));
    }
}

// The best symbol of a line is chosen on truncated values, so a later 2.2 beats a 2.5: that
// chooses the run, and with it how many wilds a free spin multiplies by.
TEST_F(SlotRulesTest, TruncatedBestValueChoosesTheRunThatFreeSpinsMultiply) {
    // L1 is met first and its 2.5 is kept as 2, so the 2.2 of L2 is larger and takes over. A
    // comparison of the full values would keep L1, whose run holds two wilds and would be
    // multiplied by 5 instead of 10.
    slottest::ReelRules r;
    r.payouts = {{"L1", {0, 0, 2.5}}, {"L2", {0, 0, 0, 2.2}}, {"W1", {0, 5, 10, 50, 100}}};
    r.steps = {{"1-1-1-1-1"}};
    r.paylines = 1;
    load(r);
    // This mode also pays runs that start at the right edge, which the L2 run needs. The global is
    // not reset by SetUp, so the test sets it back to 0 at its end.
    payLinesMode = 1;
    SlotField f;
    fill(f, kSymbolL4);
    // L1 runs 3 from the left with two wilds (2.5); L2 runs 4 from the right with three (2.2).
    const int line[5] = {kSymbolL1, kSymbolWild, kSymbolWild, kSymbolL2, kSymbolWild};
    for (int i = 0; i < 5; ++i) f[0][i] = line[i];
    data->currentBet = 1000;
    SlotRules rules = this->rules();
    for (bool freeSpins : {false, true}) {
        data->bonusSpinStageOn = freeSpins;
        // L2 pays 2, times the wild's 10 for three wilds during free spins.
        EXPECT_DOUBLE_EQ(rules.calcResult(f), freeSpins ? 20000 : 2000) << freeSpins;
        ASSERT_EQ(rules.wonLines.size(), 1u);
        std::vector<int> record;
        for (const auto& x : rules.wonLines[0].asValueVector()) record.push_back(x.asInt());
        // The record is payout, count and symbol, then the line's row on each of the five reels,
        // then the reels in drawing order. The order 4 to 0 marks a run counted from the right.
        EXPECT_EQ(record, (std::vector<int>{freeSpins ? 20 : 2, 4, kSymbolL2, 0, 0, 0, 0, 0, 4, 3, 2, 1, 0}));
    }
    payLinesMode = 0;
}

// Two lines are won from opposite sides, so their records differ in reel order: 0 to 4 for the run
// from the left, 4 to 0 for the run from the right. The rows are counted from 0, although the
// patterns in the rule are written from 1.
TEST_F(SlotRulesTest, WonLineRecordsGiveTheDrawingOrder) {
    slottest::ReelRules r;
    r.payouts = {{"H1", {0, 0, 2, 10, 40}}, {"H3", {0, 0, 3, 6, 30}}};
    r.steps = {{"1-2-3-2-1", "4-4-4-4-4"}};
    r.paylines = 1;
    load(r);
    SlotField f;
    fill(f, kSymbolL4);
    // Line 0 (rows 0,1,2,1,0): H1 on reels 0..2; line 1 (row 3): H3 on reels 2..4.
    f[0][0] = f[1][1] = f[2][2] = kSymbolH1;
    f[3][2] = f[3][3] = f[3][4] = kSymbolH3;
    SlotRules rules = this->rules();
    data->currentBet = 100;
    payLinesMode = 1;
    rules.calcResult(f);
    ASSERT_EQ(rules.wonLines.size(), 2u);
    auto ints = [](const engine::Value& v) {
        std::vector<int> out;
        for (const auto& x : v.asValueVector()) out.push_back(x.asInt());
        return out;
    };
    EXPECT_EQ(ints(rules.wonLines[0]), (std::vector<int>{2, 3, kSymbolH1, 0, 1, 2, 1, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(ints(rules.wonLines[1]), (std::vector<int>{3, 3, kSymbolH3, 3, 3, 3, 3, 3, 4, 3, 2, 1, 0}));

    // The payout stays 3, the value for three H3, but the record now covers the whole line: the
    // count is 5 and the reels are in plain order, whichever side the symbols are on.
    payLinesMode = 2;  // anywhere: count 5 and reels in order
    rules.calcResult(f);
    ASSERT_EQ(rules.wonLines.size(), 2u);
    EXPECT_EQ(ints(rules.wonLines[1]), (std::vector<int>{3, 5, kSymbolH3, 3, 3, 3, 3, 3, 0, 1, 2, 3, 4}));
    payLinesMode = 0;
}

// A record is rewritten in place whatever it held before: elements that own storage are released,
// and every element ends an int (the payout beyond the int range a double).
TEST(WonLineRecord, IsRewrittenWhateverTheRecordHeld) {
    line_win w;
    w.symbol = kSymbolH3;
    w.count = 4;
    // Pattern and positions are given shorter than five entries on purpose. The expected record
    // shows how the gaps come out: 1 and 1 after the pattern, 0 after the positions.
    w.pattern = {3, 2, 1};
    w.symbol_positions = {4, 3, 2, 1};
    const std::vector<int> expected{7, 4, kSymbolH3, 3, 2, 1, 1, 1, 4, 3, 2, 1, 0};
    // Builds a record of the right length with unsuitable contents: a double in front, a string at
    // the end and the element under test in the middle. A rewrite that only overwrote the number
    // inside each element would leave wrong types behind.
    auto holding = [](engine::Value element) {
        engine::ValueVector r(13, engine::Value(9));
        r[0] = engine::Value(1e15);
        r[5] = element;
        r[12] = engine::Value("twelve");
        return engine::Value(std::move(r));
    };
    const engine::Value before[] = {
        engine::Value(),
        engine::Value("not a record"),
        engine::Value(engine::ValueVector(3, engine::Value("short"))),
        holding(engine::Value(engine::ValueVector(4, engine::Value(1)))),
        holding(engine::Value(engine::ValueMap{{"k", engine::Value(2)}})),
        holding(engine::Value(2.5)),
    };
    for (size_t k = 0; k < std::size(before); ++k) {
        for (const int64_t payout : {int64_t{7}, int64_t{1} << 40}) {
            // A fresh copy for each payout, so that the second one also meets the old contents and
            // not a record already rewritten.
            engine::Value record = before[k];
            setWonLineRecord(record, w, payout, 1);
            const engine::ValueVector& r = record.asValueVector();
            ASSERT_EQ(r.size(), 13u) << k;
            // A payout of 2 to the power 40 does not fit an int, so the first element is compared
            // as a whole value and is left out of the integer check below.
            EXPECT_EQ(r[0], engine::Value(static_cast<long long>(payout))) << k;
            for (size_t i = 1; i < r.size(); ++i) {
                EXPECT_EQ(r[i].getType(), engine::Value::Type::INTEGER) << k << " " << i;
                EXPECT_EQ(r[i].asInt(), expected[i]) << k << " " << i;
            }
        }
    }
}

TEST_F(SlotRulesTest, SecondScattersAndJackpotsOnAReelAreReplaced) {
    slottest::ReelRules r;
    // Read downwards, reel 2 holds three F1, reel 3 three JL and reel 4 three B1. One of each may
    // stay; the surplus two become H4, wild and H5 respectively, which the counts further down
    // confirm.
    r.table = {"L1-L2-F1-L4-B1", "H1-H2-F1-JL-B1", "L1-L2-F1-JL-H1", "L2-L2-L2-JL-B1"};
    load(r);
    // Four stops: any draw shows all four rows of each reel, three scatters or jackpots among them.
    SlotRules rules = this->rules();
    SlotField& f = rules.currentField();
    rules.generateGameField(f);
    int freeSpins = 0, bonus = 0, jackpots = 0;
    for (int row = 0; row < 4; ++row) {
        freeSpins += f[row][2] == kSymbolFreeSpin;
        bonus += f[row][4] == kSymbolBonus;
        jackpots += f[row][3] == kSymbolJackpot;
    }
    EXPECT_EQ(freeSpins, 1);
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(jackpots, 1);
    int h4 = 0, h5 = 0, wilds = 0;
    for (int row = 0; row < 4; ++row) {
        h4 += f[row][2] == kSymbolH4;
        h5 += f[row][4] == kSymbolH5;
        wilds += f[row][3] == kSymbolWild;
    }
    EXPECT_EQ(h4, 2);
    EXPECT_EQ(h5, 2);
    EXPECT_EQ(wilds, 2);
    // The counts are taken after the replacement, so each symbol counts once although the strip
    // showed three.
    rules.calcSpec(data->state);
    EXPECT_EQ(data->state.freeSpinSymbolCount, 1);
    EXPECT_EQ(data->state.bonusSymbolCount, 1);
    EXPECT_EQ(data->state.jackpotSymbolCount, 1);
}

// Reel 0 has F1 on three of its four stops, so any window of three rows holds two or three of them
// before the cap. The count must agree with the three played rows and take nothing from the fourth
// row of the array.
TEST_F(SlotRulesTest, ThreeRowMachineCapsAndCountsOnlyItsRows) {
    slottest::ReelRules r;
    r.rows = 3;
    r.table = {"F1-L2-L3-L4-H1", "F1-L2-L3-L4-H1", "L1-L2-L3-L4-H1", "F1-L2-L3-L4-H1"};
    load(r);
    SlotRules rules = this->rules();
    SlotField& f = rules.currentField();
    for (int i = 0; i < 20; ++i) {
        rules.generateGameField(f);
        int shown = 0;
        for (int row = 0; row < 3; ++row) shown += f[row][0] == kSymbolFreeSpin;
        EXPECT_LE(shown, 1);
        rules.calcSpec(data->state);
        EXPECT_EQ(data->state.freeSpinSymbolCount, shown);
    }
}

// A run takes its special-symbol counts from the draw unless a forced rule or a cap changed the
// field; either way they must be what calcSpec counts on the field the run leaves, and no reel
// may show one of them twice.
TEST_F(SlotRulesTest, RunCountsMatchTheCappedField) {
    // The base table mixes scatters and jackpots densely, and the free-spin table has a reel row
    // full of F1 and two stops each with B1 and JL, so the cap has work to do in many of the runs.
    slottest::ReelRules r;
    r.table = {"F1-B1-JL-L1-H1", "L1-F1-B1-JL-L2", "F1-L2-L3-B1-JL", "H1-H2-F1-F1-B1",
               "JL-JL-L1-H3-F1", "B1-L4-JL-L1-L2", "L1-L2-L3-L4-H1", "H2-H3-H4-H5-W1"};
    r.tableFs = {"F1-F1-F1-F1-F1", "L1-B1-L1-B1-L1", "JL-L2-L2-L2-JL", "L1-L2-L3-L4-H1"};
    r.payouts.push_back({"F1", {0, 0, 5, 10, 20}});
    r.payouts.push_back({"B1", {1, 2, 3}});
    rnd.rand48Fallback = 7;
    for (int rows : {3, 4}) {
        r.rows = rows;
        load(r);
        SlotRules rules = this->rules();
        for (int i = 0; i < 2000; ++i) {
            // The cycles of 3 and 5 overlap, so ordinary runs, free spins, low credits and both
            // together all occur. The credits are set again for each run because the runs before
            // may have changed them.
            data->bonusSpinStageOn = i % 3 == 0;
            // Every fifth run qualifies for the low-credit rescue, which changes row 0.
            data->level = i % 5 == 0 ? 3 : 20;
            data->credits = i % 5 == 0 ? 4000 : 1e9;
            rules.oneRunWithBet(100, 0);
            // The copy starts with the run's own counts, so the comparison also needs calcSpec to
            // set the counts anew and not to add to them.
            spinState counted = data->state;
            rules.calcSpec(counted);
            ASSERT_EQ(data->state.freeSpinSymbolCount, counted.freeSpinSymbolCount) << rows << " rows, run " << i;
            ASSERT_EQ(data->state.bonusSymbolCount, counted.bonusSymbolCount) << i;
            ASSERT_EQ(data->state.jackpotSymbolCount, counted.jackpotSymbolCount) << i;
            const SlotField& f = rules.currentField();
            for (int reel = 0; reel < 5; ++reel)
                for (int symbol : {kSymbolFreeSpin, kSymbolBonus, kSymbolJackpot}) {
                    int shown = 0;
                    for (int row = 0; row < rows; ++row) shown += f[row][reel] == symbol;
                    ASSERT_LE(shown, 1) << "reel " << reel << " symbol " << symbol << " run " << i;
                }
        }
    }
}

// At level 3, credits of 8000 put a bonus symbol on the first three reels of row 0, and credits of
// 4000 put free-spin symbols there instead. Each kind has its own counter.
TEST_F(SlotRulesTest, LowCreditRescue) {
    SlotRules rules = this->rules();
    SlotField& f = rules.currentField();
    data->level = 3;
    data->credits = 8000;
    rules.generateGameField(f);
    EXPECT_EQ(f[0][0], kSymbolBonus);
    EXPECT_EQ(f[0][1], kSymbolBonus);
    EXPECT_EQ(f[0][2], kSymbolBonus);
    EXPECT_EQ(data->under10KCount, 1);

    data->credits = 4000;
    rules.generateGameField(f);
    EXPECT_EQ(f[0][0], kSymbolFreeSpin);
    EXPECT_EQ(f[0][2], kSymbolFreeSpin);
    EXPECT_EQ(data->under5KCount, 1);

    // A free-spin series won this session, free spins running, or a higher level: no rescue.
    struct Case {
        int statueWins;
        bool freeSpins;
        // Each case breaks just one condition while the credits stay at 4000, so an unchanged
        // counter can be put down to that condition alone.
        int level;
    } none[] = {{1, false, 3}, {0, true, 3}, {0, false, 10}};
    for (const Case& c : none) {
        data->sessionStatueWinCount = c.statueWins;
        data->bonusSpinStageOn = c.freeSpins;
        data->level = c.level;
        const int before = data->under5KCount;
        rules.generateGameField(f);
        EXPECT_EQ(data->under5KCount, before);
    }
}

TEST_F(SlotRulesTest, AdEveryTenthRunAndTheFirstBigWin) {
    SlotRules rules = this->rules();
    rules.firstBigWinIndex = 4;
    SlotField& f = rules.currentField();
    // The loop runs on the global gameCount itself, since the rules read it to decide on the
    // advert and the first big win. SetUp brings it back to 0 for the next test.
    for (gameCount = 0; gameCount < 30; ++gameCount) {
        rnd.rand48s = {5};  // row 5 mod 3 = 2
        rules.generateGameField(f);
        if (gameCount == 4) {
            EXPECT_EQ(f[2][0], kSymbolWild);
            EXPECT_EQ(f[2][1], kSymbolWild);
            EXPECT_EQ(f[2][2], kSymbolWild);
        }
    }
    EXPECT_EQ(hooks.ads, 3);  // 9, 19, 29
    // The script is refilled in every round, but only round 4 may draw from it, for the row of the
    // wilds. A second call would mean that the forced win fired again or that another rule drew a
    // number.
    EXPECT_EQ(rnd.rand48Calls, 1);
}

TEST_F(SlotRulesTest, FixedSeedGivesFixedRuns) {
    // Only the generator is reseeded. The game record carries over from one call to the next, so
    // equal cells also show that what the earlier spins left in it does not influence these draws.
    auto run = [&](uint32_t seed) {
        dist.generator.setSeed(seed);
        SlotRules rules = this->rules();
        std::vector<int> cells;
        for (int spin = 0; spin < 5; ++spin) {
            data->currentBet = 1500;
            rules.oneRunWithBet(1500, 0);
            for (auto& row : rules.currentField())
                for (int c : row) cells.push_back(c);
        }
        return cells;
    };
    EXPECT_EQ(run(4242), run(4242));
    EXPECT_NE(run(4242), run(4243));
}

TEST_F(SlotRulesTest, RunRecordsTheSpinHistory) {
    slottest::ReelRules r;
    r.table = {"H1-H1-H1-H1-H1"};  // every line pays H1 x5
    load(r);
    SlotRules rules = this->rules();
    data->lastSpinResult = 0x40000002;
    data->currentBet = 1500;
    const double win = rules.oneRunWithBet(1500, 1);
    EXPECT_GT(win, 0);
    EXPECT_DOUBLE_EQ(data->state.win, win);
    EXPECT_DOUBLE_EQ(data->state.bet, 1500);
    EXPECT_EQ(data->state.runMode, 1);
    // A win shifts the history left and sets the lowest bit: 0x40000002 doubled is 0x80000004,
    // plus 1 gives 0x80000005. The cast keeps the set top bit from being compared as a sign.
    EXPECT_EQ(static_cast<uint32_t>(data->lastSpinResult), 0x80000005u);
    EXPECT_EQ(data->spinCount, 1);
}

TEST_F(SlotRulesTest, RowWithoutAMachineDrawsIntoItsOwnField) {
    locationIndex = 23;
    SlotRules rules = this->rules();
    // A full copy of the record is taken before the run, because a run at an index without an
    // entry must leave the stored field of every machine as it was.
    GameData before = *data;
    data->currentBet = 1500;
    rules.oneRunWithBet(1500, 0);
    for (int m = 0; m < GameData::kMachineCount; ++m)
        for (int row = 0; row < 4; ++row)
            for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(data->gameField[m][row][reel], before.gameField[m][row][reel]);
    locationIndex = 20;  // the first high-roller machine keeps entry 17
    // The same rules object is asked after the index changed, so the field has to be looked up on
    // each call and not fixed when the object is built.
    EXPECT_EQ(&rules.currentField(), &data->gameField[17]);
    locationIndex = 0;
}

TEST_F(SlotRulesTest, FreeSpinsAndBonusGameAwards) {
    slottest::ReelRules r;
    r.payouts = {{"F1", {0, 0, 8, 12, 20}}, {"B1", {0, 0, 20, 40, 60}}};
    load(r);
    SlotRules rules = this->rules();
    data->currentBet = 3000;
    data->selectedBet = 3000;
    data->killStreakCount = 4;

    spinState st;
    st.freeSpinSymbolCount = 4;
    data->freeSpinsLeft = 2;
    // Four free-spin symbols read the fourth value of the F1 row, 12, which is returned and added
    // to the 2 spins left. The kill streak survives this award, whereas a bonus game sets it to 0.
    EXPECT_EQ(rules.checkBonusGames(st), 12);
    EXPECT_EQ(data->freeSpinsLeft, 14);
    EXPECT_EQ(data->freeSpinTriggerCount, 4);
    EXPECT_EQ(data->killStreakCount, 4);

    // Bonus draws: key 4 (40); 5 mod 5 = 0 reads 0 and adds key 0; 5 mod 6 = key 5 (60).
    struct Case {
        std::deque<long> draws;
        double sum;
    } cases[] = {{{4, 5, 5}, 100}, {{0, 3, 0}, 20}, {{1, 2, 3}, 20}, {{3, 3, 3}, 60}};
    for (const Case& c : cases) {
        spinState b;
        b.bonusSymbolCount = 3;
        rnd.rand48s = c.draws;
        const double featureBefore = data->sessionFeatureCredit;
        const double machineBefore = data->machineWins[0];
        EXPECT_EQ(rules.checkBonusGames(b), 0);
        EXPECT_EQ(b.bonusLevel, 1);
        // The values drawn are added, multiplied by the bet and divided by 3. For the first case
        // they are 40 + 0 + 60 = 100, so the win is 3000 x 100 / 3 = 100000.
        EXPECT_DOUBLE_EQ(data->bonusGameWin, 3000 * c.sum / 3);
        EXPECT_DOUBLE_EQ(data->sessionFeatureCredit - featureBefore, data->bonusGameWin);
        EXPECT_DOUBLE_EQ(data->machineWins[0] - machineBefore, data->bonusGameWin);
        EXPECT_EQ(data->killStreakCount, 0);
    }

    // The machine's statistics count the bonus games under the bonus symbol.
    _cData = data.get();
    spinState four;
    four.bonusSymbolCount = 4;
    rnd.rand48s = {3, 3, 3};
    rules.checkBonusGames(four);
    // Three draws of key 3 give 20 each, so 3000 x 60 / 3 = 60000. The bonus games played before
    // the pointer was set are not part of this figure.
    EXPECT_DOUBLE_EQ(getMachineWinTimes(0, kSymbolBonus, kMachineStatWin), 60000);
    EXPECT_DOUBLE_EQ(getMachineWinTimes(0, kSymbolBonus, kMachineStatWins4), 1);
    _cData = nullptr;

    // Two scatters of each award nothing and clear the bonus win.
    spinState two;
    two.freeSpinSymbolCount = 2;
    two.bonusSymbolCount = 2;
    EXPECT_EQ(rules.checkBonusGames(two), 0);
    EXPECT_DOUBLE_EQ(data->bonusGameWin, 0);
    EXPECT_EQ(two.bonusLevel, 0);

    // A machine without a bonus row wins nothing from three bonus scatters.
    r.payouts = {{"F1", {0, 0, 8}}};
    load(r);
    spinState b;
    b.bonusSymbolCount = 5;
    EXPECT_EQ(rules.checkBonusGames(b), 0);
    EXPECT_DOUBLE_EQ(data->bonusGameWin, 0);
    // The level follows from the number of scatters alone, 3 giving 1 and 5 giving 3, so it is set
    // even when there is no payout row to win from.
    EXPECT_EQ(b.bonusLevel, 3);
}

// The factor is a tenth for each win beyond the first, up to 0.8 on the ninth. The tenth win in a
// row starts over at 0, and the eleventh is the second win of the new streak.
TEST_F(SlotRulesTest, KillStreakFactors) {
    SlotRules rules = this->rules();
    data->currentBet = 1000;
    data->totalWin = 500;
    std::vector<double> factors;
    for (int run = 1; run <= 11; ++run) factors.push_back(rules.checkKillStreak(500));
    const double expected[] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0, 0.1};
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(factors[i], expected[i], 1e-12) << "run " << i + 1;
    // Runs 2 to 9 give eight banners and run 11 the ninth. The ratio is 500 / 1000, too small to
    // show a banner by itself on runs 1 and 10.
    EXPECT_EQ(hooks.combos, 9);  // every run with a streak above 1
    EXPECT_EQ(hooks.lastStreak, 2);
    // The bonus is the factor applied to the bet, 0.1 x 1000, not to the win of 500.
    EXPECT_NEAR(hooks.lastBonus, 100, 1e-9);

    EXPECT_EQ(rules.checkKillStreak(0), 0);
    EXPECT_EQ(data->killStreakCount, 0);
    EXPECT_EQ(data->lastKillStreak, 0);

    // A big ratio shows the banner without a streak.
    hooks.combos = 0;
    // The loss above ended the streak, so this win is a first one and only its ratio, 6000 / 1000
    // = 6, can bring up the banner.
    data->totalWin = 6000;
    rules.checkKillStreak(6000);
    EXPECT_EQ(hooks.combos, 1);
    EXPECT_TRUE(hooks.lastBig);
    EXPECT_EQ(hooks.lastRatio, 6);
    // Free spins: the ratio comes from the run's own win.
    data->bonusSpinStageOn = true;
    data->state.win = 9000;
    rules.checkKillStreak(9000);
    // The total is still 6000, so a ratio of 9 can only come from the run's win of 9000.
    EXPECT_EQ(hooks.lastRatio, 9);

    data->luckValue = 123;
    rules.addToLuck(5);
    EXPECT_EQ(data->luckValue, 0);
}

TEST_F(SlotRulesTest, RandomIndexExcludingPicksAlwaysEnds) {
    SlotRules rules = this->rules();
    const int picks[] = {0, 1, 2};
    rnd.uniforms = {0.0, 0.3, 0.5, 0.99};  // 0, 1, 2 taken; 0.99 x 4 = 3
    // Uniform numbers are scaled to an index and drawn again while the index is excluded: 0.3 x 4
    // gives 1 and 0.5 x 4 gives 2, both taken. That makes four calls for one answer.
    EXPECT_EQ(rules.getRandomNumberExcludeArray(picks, 3, 4), 3);
    EXPECT_EQ(rnd.uniformCalls, 4);
    rnd.uniforms = {0.7};
    EXPECT_EQ(rules.getRandomNumberExcludeArray(picks, 0, 10), 7);  // nothing excluded
    // Nothing left to draw: an answer, not an endless loop.
    EXPECT_EQ(rules.getRandomNumberExcludeArray(picks, 3, 3), -1);
    EXPECT_EQ(rules.getRandomNumberExcludeArray(picks, 2, 2), -1);
    EXPECT_EQ(rules.getRandomNumberExcludeArray(picks, 0, 0), -1);
    const int repeated[] = {1, 1, 1};
    rnd.uniforms = {0.6, 0.1};
    // Three exclusions for a range of two look like nothing is left, but they all name index 1.
    // The check has to go by distinct values: 0.6 x 2 gives 1 and is rejected, 0.1 x 2 gives 0.
    EXPECT_EQ(rules.getRandomNumberExcludeArray(repeated, 3, 2), 0);
}

TEST_F(SlotRulesTest, FailedLoadDrawsFromTheStripsWithoutRepeats) {
    engine::ValueMap bad = slottest::ReelRules{}.build();
    // Without this key the load ends in state 3, which makes generateGameField draw from the
    // record's own reel strips.
    bad.erase("bonus_num");
    dist.load_from_dictionary(bad);
    ASSERT_EQ(dist.load_state, 3);
    SlotRules rules = this->rules();
    for (int reel = 0; reel < 5; ++reel) {
        // Each strip entry equals its position, so the cells checked below show directly which
        // index was picked.
        data->reelStrips[reel] = {0, 1, 2, 3};
        data->reelLengths[reel] = 4;
    }
    rnd.uniforms.clear();
    rnd.uniformFallback = 0.1;  // always index 0: each row then needs a free index
    SlotField f{};
    playlinesCount = 3;
    // Row 0 takes index 0; rows 1 and 2 see 0 taken and are given 0.6 -> 2, then 0.3 -> 1.
    for (int reel = 0; reel < 5; ++reel) {
        // Five numbers are used per reel, scaled by the strip length of 4: one for row 0, then a
        // rejected and an accepted one for rows 1 and 2. The script fits only if a reel is
        // finished before the next one begins.
        rnd.uniforms.push_back(0.1);
        rnd.uniforms.push_back(0.1);
        rnd.uniforms.push_back(0.6);
        rnd.uniforms.push_back(0.6);
        rnd.uniforms.push_back(0.3);
    }
    data->level = 20;
    rules.generateGameField(f);
    for (int reel = 0; reel < 5; ++reel) {
        EXPECT_EQ(f[0][reel], 0);
        EXPECT_EQ(f[1][reel], 2);
        EXPECT_EQ(f[2][reel], 1);
        EXPECT_EQ(f[3][reel], 0);  // the unplayed row is left alone
    }
    // Strips too short for the rows, or missing: L1, no endless loop, no read outside.
    for (int reel = 0; reel < 5; ++reel) {
        // The stored length claims 110 while the strip has one entry, so the pick must be limited
        // by the real size. Row 0 uses up the only entry and row 1 falls back to L1.
        data->reelStrips[reel] = {kSymbolH1};
        data->reelLengths[reel] = 110;
    }
    data->reelStrips[3].clear();
    rnd.uniformFallback = 0.5;
    rules.generateGameField(f);
    EXPECT_EQ(f[0][0], kSymbolH1);
    EXPECT_EQ(f[1][0], kSymbolL1);
    EXPECT_EQ(f[0][3], kSymbolL1);
    // The row count is a global that SetUp does not touch, so it is put back by hand.
    playlinesCount = 4;
}

TEST_F(SlotRulesTest, ReelStripsComeFromTheBaseTable) {
    // Each table holds a single symbol, H3 for the base game and L1 for free spins, so one look at
    // a strip tells which table filled it.
    slottest::ReelRules r;
    r.table = {"H3-H3-H3-H3-H3"};
    r.tableFs = {"L1-L1-L1-L1-L1"};
    load(r);
    SlotRules rules = this->rules();
    // A short leftover strip must be replaced completely, not extended, when the configuration is
    // restored.
    data->reelStrips[2] = {1, 2};
    data->defaultConfig = 2;
    rules.restoreToDefaultConfigIfNeeded();
    EXPECT_EQ(data->playingReelConfig, 2);
    for (int reel = 0; reel < 5; ++reel) {
        EXPECT_EQ(data->reelLengths[reel], 110);
        ASSERT_EQ(data->reelStrips[reel].size(), 110u);
        for (int s : data->reelStrips[reel]) EXPECT_EQ(s, kSymbolH3);
    }
    rules.switchToFreeSpinConfigIfNedded();
    EXPECT_EQ(data->playingReelConfig, 3);
    EXPECT_EQ(data->reelStrips[0][0], kSymbolH3);  // free spins fill from the base table too
}

// The record is set up so that low credits, the tenth run and the first big win are all due. The
// redraw must ignore them: with a table of L2 alone, any other symbol in a stored field would give
// away a forced rule.
TEST_F(SlotRulesTest, NewReelRuleRedrawsStoredFieldsWithoutForcedRules) {
    slottest::ReelRules r;
    r.rows = 3;
    r.table = {"L2-L2-L2-L2-L2"};
    SlotRules rules = this->rules();
    data->level = 0;
    data->credits = 100;  // a spin would fire the rescue
    data->selectedBet = 7500;
    data->bonusSpinStageOn = true;
    gameCount = 9;
    rules.firstBigWinIndex = 9;
    locationIndex = 6;
    rules.initWithNewReelRule(r.build(), true);
    EXPECT_EQ(dist.load_state, 2);
    EXPECT_EQ(playlinesCount, 3);
    EXPECT_EQ(hand.number_of_played_lines(), 3);
    // Every machine's field is redrawn, not just the current one, and the fourth row is filled too
    // although the rule plays three.
    for (const auto& field : data->gameField)
        for (int row = 0; row < 4; ++row)
            for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(field[row][reel], kSymbolL2);
    EXPECT_EQ(data->under10KCount, 0);
    EXPECT_EQ(hooks.ads, 0);
    // The bet is taken over from the selected one, and the free-spin stage is ended, so the
    // machine starts the new rule in its base game.
    EXPECT_EQ(data->currentBet, 7500);
    EXPECT_FALSE(data->bonusSpinStageOn);
    EXPECT_EQ(data->currentMusic, 5);
    EXPECT_EQ(data->reelRuleId, 6);
    EXPECT_EQ(data->reelStrips[4].size(), 110u);
    locationIndex = 0;
    gameCount = 0;

    // A file that cannot be read leaves the machine on its fallback.
    rules.initWithNewReelRule(engine::ValueMap{}, false);
    EXPECT_EQ(dist.load_state, 3);
    // The three lines of the previous rule must be gone as well, so that no win is worked out from
    // lines that no longer belong to a loaded table.
    EXPECT_EQ(hand.number_of_played_lines(), 0);
}
