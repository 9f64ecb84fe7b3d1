// The reels' rules by table: the spin plan with its delays, speeds and anticipation reels, the
// flash rule, the quick-stop arithmetic, the cells a won line won, line credits and step times,
// bubbles, combo levels and the small thresholds of the presentation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"

using namespace reels;

namespace {

// Feature symbols per reel, in the array layout planSpin() takes. Symbols 10 to 12 map to columns
// 0 to 2; any other number would index outside the row.
struct Counts {
    int c[kReels][kFeatureSymbolCount] = {};
    // Adds n of symbol s (10..12) on a reel.
    Counts& add(int reel, int symbol, int n = 1) {
        // Returning the object allows chains such as Counts().add(0, 10).add(1, 10) inside the
        // case table.
        c[reel][symbol - kFeatureSymbolFirst] += n;
        return *this;
    }
};

// Builds a won-line entry as one flat list: multiplier, count, symbol, then the row on each reel,
// then the reels in reading order. An order of 4, 3, 2, 1, 0 describes a run that starts at the
// right edge.
engine::Value line(double multiplier, int count, int symbol, std::vector<int> rows, std::vector<int> order) {
    engine::ValueVector v{engine::Value(multiplier), engine::Value(count), engine::Value(symbol)};
    for (int r : rows) v.emplace_back(r);
    for (int o : order) v.emplace_back(o);
    return engine::Value(v);
}

}  // namespace

TEST(ReelRulesTable, SpinSpeedsAndStartDelaysOfFiveReels) {
    const double speeds[] = {27.4, 23.0, 21.2667, 20.2, 19.4};
    // The gaps between starts grow by 0.04 s: 0.1, 0.14, 0.18 and 0.22, which add up to 0.64 for
    // the last reel.
    const float delays[] = {0, 0.1f, 0.24f, 0.42f, 0.64f};
    Counts none;
    bool animating[kReels] = {};
    const SpinPlan plan = planSpin(none.c, animating, false);
    EXPECT_FALSE(plan.anticipationActive);
    for (int r = 0; r < kReels; ++r) {
        EXPECT_NEAR(reelSpinSpeed(r), speeds[r], 1e-3) << r;
        EXPECT_TRUE(plan.reels[r].prepare);
        EXPECT_NEAR(plan.reels[r].delay, delays[r], 1e-5) << r;
        EXPECT_EQ(plan.reels[r].extra, 16);
        EXPECT_FALSE(plan.reels[r].anticipating);
    }
}

// A reel anticipates when the reels before it hold two symbols of one kind; different kinds are
// not added together. Scatters on reels 0 and 2 leave reels 0 to 2 at 16, then reel 3 gets 64 and
// reel 4 gets 72, 8 more for each further reel. While the luck change shows, the plain value is 32
// and the anticipating reels start from 32 too.
TEST(ReelRulesTable, AnticipationPlanner) {
    struct Case {
        const char* name;
        Counts counts;
        bool luck;
        bool active;
        int extras[kReels];
        bool anticipating[kReels];
    };
    // A pair completed on the last reel still makes the plan active, though no reel is left to
    // anticipate: every extra stays 16 and every flag false.
    const Case cases[] = {
        {"two scatters on reels 0 and 1", Counts().add(0, 10).add(1, 10), false, true, {16, 16, 64, 72, 80},
         {false, false, true, true, true}},
        {"the same while the luck change shows", Counts().add(0, 10).add(1, 10), true, true, {32, 32, 32, 40, 48},
         {false, false, true, true, true}},
        {"scatters on reels 0 and 2", Counts().add(0, 10).add(2, 10), false, true, {16, 16, 16, 64, 72},
         {false, false, false, true, true}},
        {"two scatters on reel 0", Counts().add(0, 10, 2), false, true, {16, 64, 72, 80, 88},
         {false, true, true, true, true}},
        {"bonus symbols on reels 2 and 3", Counts().add(2, 11).add(3, 11), false, true, {16, 16, 16, 16, 64},
         {false, false, false, false, true}},
        {"the second of a kind on the last reel", Counts().add(3, 11).add(4, 11), false, true, {16, 16, 16, 16, 16},
         {false, false, false, false, false}},
        {"one of each kind", Counts().add(0, 10).add(1, 11).add(2, 12), false, false, {16, 16, 16, 16, 16},
         {false, false, false, false, false}},
        {"jackpot symbols on reels 1 and 4", Counts().add(1, 12).add(4, 12), false, true, {16, 16, 16, 16, 16},
         {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        bool animating[kReels] = {};
        const SpinPlan plan = planSpin(c.counts.c, animating, c.luck);
        EXPECT_EQ(plan.anticipationActive, c.active) << c.name;
        for (int r = 0; r < kReels; ++r) {
            EXPECT_EQ(plan.reels[r].extra, c.extras[r]) << c.name << " reel " << r;
            EXPECT_EQ(plan.reels[r].anticipating, c.anticipating[r]) << c.name << " reel " << r;
        }
    }
}

TEST(ReelRulesTable, ReelsStillSpinningAreSkippedAndAddNoDelay) {
    Counts counts;
    counts.add(1, 10).add(2, 10);  // reel 1 is skipped: its scatter is not counted
    bool animating[kReels] = {false, true, false, false, false};
    const SpinPlan plan = planSpin(counts.c, animating, false);
    EXPECT_FALSE(plan.reels[1].prepare);
    // The gap belongs to the reel that was just planned. Reel 0 adds 0.1, the skipped reel 1 would
    // have added 0.14 and adds nothing, and reels 2 and 3 add 0.18 and 0.22.
    EXPECT_NEAR(plan.reels[2].delay, 0.1f, 1e-6);
    EXPECT_NEAR(plan.reels[3].delay, 0.1f + 0.18f, 1e-6);  // each step still grows with the reel's index
    EXPECT_NEAR(plan.reels[4].delay, 0.1f + 0.18f + 0.22f, 1e-6);
    // With reel 1 left out only the scatter on reel 2 counts, one short of a pair.
    EXPECT_FALSE(plan.reels[3].anticipating);
}

// The landed array counts the symbols of each kind that have already come to rest, in the order
// 10, 11, 12. The first three reels flash without any, reel 3 needs one of the same kind and reel
// 4 needs two, so a landed scatter does nothing for a bonus symbol. Symbols below 10 do not flash.
TEST(ReelRulesTable, FlashRule) {
    struct Case {
        int reel, symbol;
        int landed[3];
        bool flashes;
    } cases[] = {
        {0, 10, {0, 0, 0}, true},  {2, 12, {0, 0, 0}, true},  {3, 10, {0, 0, 0}, false}, {3, 10, {1, 0, 0}, true},
        {3, 11, {1, 0, 0}, false}, {4, 11, {0, 1, 0}, false}, {4, 11, {0, 2, 0}, true},  {4, 12, {5, 5, 2}, true},
        {1, 9, {3, 3, 3}, false},  {0, 4, {0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(featureSymbolFlashes(c.reel, c.symbol, c.landed), c.flashes) << c.reel << " " << c.symbol;
}

// The first index is the whole part of u less one, and the fraction is what remains of u. At y =
// -150 with length 24, t = 24 - 1.5 = 22.5 and u = 22.5 - 4 = 18.5, giving index 17 and fraction
// 0.5. Below u = 6 the reel is left to run out by itself.
TEST(ReelRulesTable, QuickStopArithmetic) {
    const double V = 100;
    struct Case {
        const char* name;
        double y;
        int length, rows;
        bool stops;
        int n;
        double f;
    } cases[] = {
        // t = L - |y - home| / V with home 0; u = t - k.
        {"at the start of a 4-row spin", -100, 24, 4, true, 18, 0.0},
        {"half a row further", -150, 24, 4, true, 17, 0.5},
        {"u just below 6", -1410, 24, 4, false, 0, 0},  // t = 9.9, u = 5.9
        {"u exactly 6", -1400, 24, 4, true, 5, 0.0},
        {"near the end of the run", -1900, 24, 4, false, 0, 0},
        // A 3-row machine measures against 4 rows, not 3.
        {"3 rows, t 10.5", -1250, 23, 3, true, 5, 0.5},  // u = 6.5 (with k = 3 it would be 7.5)
        {"3 rows, t 9.5", -1350, 23, 3, false, 0, 0},    // u = 5.5: nothing, although t - 3 = 6.5
    };
    for (const Case& c : cases) {
        const QuickStopPlan p = planQuickStop(c.y, 0, V, c.length, c.rows);
        EXPECT_EQ(p.stops, c.stops) << c.name;
        // When the reel does not stop early, the other members of the plan are left unchecked.
        if (!c.stops) continue;
        EXPECT_EQ(p.firstIndex, c.n) << c.name;
        EXPECT_NEAR(p.fraction, c.f, 1e-9) << c.name;
        // The remaining distance is covered faster than it is timed: with a fraction of 0.5 the
        // reel moves 4.5 rows in the time of 2.5.
        EXPECT_NEAR(p.moveRows, 4 + c.f, 1e-9) << c.name;
        EXPECT_NEAR(p.timeRows, 2 + c.f, 1e-9) << c.name;
    }
}

TEST(ReelRulesTable, WonCellsFollowTheRunThatWon) {
    // Field [row][reel]; row 1 carries the line.
    int field[4 * 5] = {
        0, 0, 0, 0, 0,  //
        6, 3, 6, 6, 6,  // H3 L4 H3 H3 H3: a right-aligned run of three
        1, 9, 1, 2, 1,  // L2 W1 L2 L3 L2: a mode-2 line of L2 with a wild
        0, 0, 0, 0, 0,
    };
    // Cells are taken along the reel order for as many reels as the count says, and only those
    // showing the line's symbol or the wild, 9, are kept. The mode-2 line names five reels, but
    // reel 3 shows symbol 2 and drops out; the zigzag names two, and reel 1 shows 3 instead of 6,
    // so one cell is left.
    struct Case {
        const char* name;
        engine::Value entry;
        std::vector<Cell> cells;
    } cases[] = {
        {"left run", line(5, 3, 0, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}), {{0, 0}, {0, 1}, {0, 2}}},
        {"right run", line(5, 3, 6, {1, 1, 1, 1, 1}, {4, 3, 2, 1, 0}), {{1, 4}, {1, 3}, {1, 2}}},
        {"mode 2 names five reels", line(5, 5, 1, {2, 2, 2, 2, 2}, {0, 1, 2, 3, 4}), {{2, 0}, {2, 1}, {2, 2}, {2, 4}}},
        {"a zigzag line", line(2, 2, 6, {1, 1, 0, 0, 0}, {0, 1, 2, 3, 4}), {{1, 0}}},
        {"an unplayed row never wins", line(2, 3, 0, {3, 3, 3, 3, 3}, {0, 1, 2, 3, 4}), {}},
        {"a damaged entry", engine::Value(engine::ValueVector{engine::Value(2)}), {}},
    };
    for (const Case& c : cases) {
        // The last argument is the number of played rows. Row 3 of the field does hold symbol 0,
        // yet it yields no cells because only rows 0 to 2 are in play.
        const std::vector<Cell> got = wonCells(readWonLine(c.entry), field, 3);
        // This has to stop the test on a mismatch, since the loop below indexes both lists by the
        // same position.
        ASSERT_EQ(got.size(), c.cells.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.cells[i]) << c.name << " cell " << i;
    }
}

TEST(ReelRulesTable, LineCreditsAndStepTimes) {
    // The credit is bet * multiplier / played lines, rounded to the nearest whole: 1500 * 17 / 20
    // = 1275.
    EXPECT_EQ(lineCredits(1500, 17, 20), 1275);
    EXPECT_EQ(lineCredits(3000, 1, 20), 150);
    EXPECT_EQ(lineCredits(1500, 1, 7), 214);     // 214.28 + 0.5
    EXPECT_EQ(lineCredits(1500, 2.5, 20), 188);  // 187.5 + 0.5 rounds up
    EXPECT_EQ(lineCredits(1500, 5, 0), 0);       // no played lines
    EXPECT_EQ(lineCredits(1e12, 100, 1), 2147483647);  // held within the int range
    EXPECT_EQ(lineCredits(std::numeric_limits<double>::quiet_NaN(), 5, 20), 0) << "a broken bet pays nothing";

    EXPECT_DOUBLE_EQ(stepTimeDecrement(4), 0.0);
    // For 5 and 10 lines the decrement is 0.09 divided by the line count, so longer cycles speed
    // up more gently. Four lines keep a constant step.
    EXPECT_DOUBLE_EQ(stepTimeDecrement(5), 0.018);
    EXPECT_DOUBLE_EQ(stepTimeDecrement(10), 0.009);
    // Five lines: 0.15, 0.132, 0.114, 0.096, 0.078; a long cycle bottoms out at 0.033.
    double t = kFirstStepTime;
    for (int i = 0; i < 4; ++i) t = nextStepTime(t, stepTimeDecrement(5));
    EXPECT_NEAR(t, 0.078, 1e-12);
    t = kFirstStepTime;
    // Thirty decrements of 0.018 would take 0.54 off a start of 0.15; the minimum is reached at
    // the seventh step and holds from there on, so the time cannot turn negative.
    for (int i = 0; i < 30; ++i) t = nextStepTime(t, stepTimeDecrement(5));
    EXPECT_DOUBLE_EQ(t, kMinimumStepTime);

    // The sum is 0.15 s for each of the first argument plus 0.36 s for each of the second: 3 *
    // 0.15 + 1 * 0.36 = 0.81.
    EXPECT_NEAR(cycleCountUpSeconds(3, 1), 0.45 + 0.36, 1e-6);
    EXPECT_NEAR(cycleCountUpSeconds(12, 3), 1.8 + 3 * 0.36, 1e-5);
    EXPECT_DOUBLE_EQ(lineLabelSeconds(true, 5, 0.15), 0.75);
    EXPECT_NEAR(lineLabelSeconds(false, 4, 0.15), 9 * 0.15, 1e-12);
}

TEST(ReelRulesTable, BubblesAndCombos) {
    // Multipliers 5, 3 and 8 in this order: bubbles for 5 and 8 only; below 2 none.
    int last = -1;
    // The index is the multiplier less 2, hence the + 2 on storing. After 5 has given index 3, the
    // multiplier 3 would give 1, which is not above the last one, so it is suppressed. The last
    // index moves only when a bubble is shown.
    std::vector<int> shown;
    for (double m : {5.0, 3.0, 8.0, 1.5}) {
        const int b = bubbleIndexFor(m, last);
        if (b >= 0) {
            shown.push_back(b + 2);
            last = b;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 8}));
    EXPECT_EQ(bubbleIndexFor(1.99, -1), -1);
    EXPECT_EQ(bubbleIndexFor(2, -1), 0);

    struct Kind {
        int row, count, kind;
    } kinds[] = {{0, 1, 3}, {0, 4, 3}, {0, 5, 2}, {1, 3, 1}, {3, 2, 1}, {2, 5, 0}};
    for (const Kind& k : kinds) EXPECT_EQ(bubbleKind(k.row, k.count), k.kind) << k.row << "/" << k.count;
    const engine::Vec2 left = bubbleOffset(0, 10, 100), right = bubbleOffset(3, 10, 100);
    EXPECT_NEAR(left.x, -68, 1e-4);
    EXPECT_NEAR(left.y, 6, 1e-4);
    EXPECT_NEAR(right.x, 68, 1e-4);
    EXPECT_NEAR(right.y, -4, 1e-4);

    // The ratios sit on both sides of the level steps, such as 10 and 11, 14 and 15, 24 and 25.
    // From 25 upwards the level stays at 10, however large the ratio.
    struct Combo {
        int ratio, level;
    } combos[] = {{0, 1}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 5}, {11, 6}, {14, 6},
                  {15, 7}, {16, 8}, {19, 8}, {20, 9}, {24, 9}, {25, 10}, {1000, 10}};
    for (const Combo& c : combos) EXPECT_EQ(comboLevel(c.ratio), c.level) << c.ratio;
    EXPECT_FLOAT_EQ(comboVerticalCorrection(1), -0.22f);
    EXPECT_FLOAT_EQ(comboVerticalCorrection(10), -0.9f);
}

TEST(ReelRulesTable, PresentationThresholds) {
    // The fire needs a win of at least five bets; one credit less leaves it out.
    EXPECT_TRUE(winFireLit(5000, 1000));
    EXPECT_FALSE(winFireLit(4999, 1000));
    EXPECT_FLOAT_EQ(reportDelay(2000, 1000), 0.0f);
    EXPECT_FLOAT_EQ(reportDelay(1999, 1000), 0.14f);
    EXPECT_TRUE(reviewCheckDue(3000, 1000, 5));
    EXPECT_FALSE(reviewCheckDue(2940, 1000, 5));  // r = 2.9
    EXPECT_FALSE(reviewCheckDue(5000, 1000, 1));  // the last spin of a stage
    // A bet of zero has no ratio to the win, so the check has to answer false here.
    EXPECT_FALSE(reviewCheckDue(3000, 0, 5));
    for (int level : {5, 7, 9, 41}) {
        EXPECT_FALSE(levelStartEnablesButtons(level, false)) << level;
        EXPECT_TRUE(levelStartEnablesButtons(level, true)) << level;
    }
    for (int level : {0, 1, 3, 4, 6, 8}) EXPECT_TRUE(levelStartEnablesButtons(level, false)) << level;
    EXPECT_EQ(landingSoundNumber(1), 2);
    EXPECT_EQ(landingSoundNumber(3), 1);
}

TEST(ReelRulesTable, ChoicesThatMustNotRepeat) {
    // A source that keeps answering the previous value is drawn again.
    std::vector<double> draws{0.0, 0.0, 0.99};
    // The upper bound is inclusive, so 2 means three possible values. The two draws of 0.0 map to
    // 0, the value to avoid, and 0.99 * 3 = 2.97 maps to 2.
    size_t i = 0;
    auto source = [&] { return draws[i++ % draws.size()]; };
    EXPECT_EQ(drawAvoiding(0, 2, source), 2);
    // Over many draws no value follows itself.
    unsigned seed = 7;
    // A fixed seed makes the sequence the same on each run. Dropping the low 8 bits of the 32-bit
    // state leaves 24, and dividing by 2^24 keeps the result in [0, 1), as a uniform draw has to
    // be.
    auto lcg = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1u << 24);
    };
    // -1 lies outside the range 0 to 4, so the first draw is not restricted.
    int previous = -1;
    std::set<int> seen;
    for (int n = 0; n < 500; ++n) {
        const int v = drawAvoiding(previous, 4, lcg);
        EXPECT_NE(v, previous);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 4);
        seen.insert(v);
        previous = v;
    }
    // All five values have to turn up, so avoiding the previous value must not shut out either end
    // of the range.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(ReelRulesTable, SymbolAnimationFrames) {
    const std::string f1 = "Normal_Objects_Basic_Symbol1_f1";
    // This lookup claims that every frame exists, so the expected list also shows that the search
    // stops at f3. The frames then run back to the first: 1, 2, 3, 2, 1.
    auto all = [](const std::string&) { return true; };
    auto firstOnly = [&](const std::string& n) { return n == f1; };
    EXPECT_EQ(symbolAnimationFrameNames(f1, all),
              (std::vector<std::string>{f1, "Normal_Objects_Basic_Symbol1_f2", "Normal_Objects_Basic_Symbol1_f3",
                                        "Normal_Objects_Basic_Symbol1_f2", f1}));
    EXPECT_EQ(symbolAnimationFrameNames(f1, firstOnly), (std::vector<std::string>{f1}));
}

TEST(ReelRulesTable, IdleWaveDelays) {
    // 3 rows: a = 1/6 s; the bottom-right cell is on diagonal 6.
    EXPECT_NEAR(idleWaveStepSeconds(3), 1.0 / 6, 1e-12);
    // Each diagonal waits three quarters of the step a longer than the one before it. With a = 1/6
    // the sixth starts after 0.75 s.
    EXPECT_NEAR(idleWaveDelay(true, 2, 4, 3), 6 * 0.75 / 6, 1e-12);
    EXPECT_NEAR(idleWaveDelay(false, 2, 4, 3), 0.0, 1e-12);      // the bottom row starts first
    // In this direction the row is counted from the bottom. Row 0 of four lies 3 rows up and a is
    // 1/8, so the delay is 3 * 0.75 / 8 = 0.28125 s.
    EXPECT_NEAR(idleWaveDelay(false, 0, 0, 4), 3 * 0.75 / 8, 1e-12);
}

TEST(ReelRulesTable, ReelGeometry) {
    // The layout functions read these globals, so the test saves them and puts them back at the
    // end. The checks are EXPECT and not ASSERT, so a failed one does not skip the restoring.
    const engine::Size window = winSize;
    const double horizontal = symbolHorizontalPlace, vertical = symbolVerticalPlace;
    winSize = engine::Size(960, 640);
    symbolHorizontalPlace = 150;
    symbolVerticalPlace = 100;
    EXPECT_FLOAT_EQ(reelCentreX(0), 168);
    // Neighbouring reels are one horizontal place apart: 168 + 4 * 150 = 768.
    EXPECT_FLOAT_EQ(reelCentreX(4), 768);
    // Row 0 has its centre half a symbol below the top line at 0.82 of the window height, and each
    // further row lies a full 100 lower, so row 3 is 350 below that line.
    EXPECT_FLOAT_EQ(resultRowY(0), 0.82f * 640 - 50);
    EXPECT_FLOAT_EQ(resultRowY(3), 0.82f * 640 - 350);
    winSize = window;
    symbolHorizontalPlace = horizontal;
    symbolVerticalPlace = vertical;
}
