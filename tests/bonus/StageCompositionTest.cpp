// The stage games' composition and the question-mark rows with scripted draws: the bet's step, the
// ladder with its correction and rebuild, one attempt (redraws, overshoots, the empty-stage rule,
// the frog of the fourth stage), the best-of-ten selection and the win it leaves in each branch,
// and the question-mark amounts with their rank codes.
#include <gtest/gtest.h>

#include <vector>

#include "StageTestSupport.h"
#include "bonus/StageComposition.h"

using namespace stagetest;

namespace {

using Stage = std::array<int, kStageSlotCount>;

TEST(StageLadderTest, StepAndLadderFromTheTargetAndTheBet) {
    // Both sides of the limits: 10 and 25 still belong to the lower step, while a bet of 100
    // already gets the higher one.
    const std::pair<double, double> steps[] = {{1, 10}, {10, 10}, {11, 25}, {25, 25}, {26, 50}, {99, 50}, {100, 100}, {500, 100}};
    for (const auto& [bet, step] : steps) EXPECT_DOUBLE_EQ(stagePrizeStep(bet), step) << "bet " << bet;

    struct Case {
        const char* what;
        double target, bet;
        PrizeLadder ladder;
    };
    // The small targets give entries that are not multiples of the bet's step, and entries 2 and 3
    // are equal there, so the ladder need not rise strictly.
    const Case cases[] = {
        {"T 3300, bet 50: corrected and rebuilt", 3300, 50, {0, 100, 200, 300, 500, 800, 1300}},
        {"T 100, bet 10: e raised to 1, not rebuilt", 100, 10, {0, 1, 2, 2, 3, 5, 10}},
        {"T 160, bet 10: the same", 160, 10, {0, 1, 2, 2, 3, 5, 10}},
        {"T 0", 0, 50, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrizeLadder ladder = makeStageLadder(c.target, c.bet);
        for (int k = 0; k < kPrizeLadderSize; ++k) EXPECT_DOUBLE_EQ(ladder[k], c.ladder[k]) << "entry " << k;
    }
}

TEST(StageGameTest, OneAttemptFillsStagesUntilTheFrog) {
    const PrizeLadder p3300 = makeStageLadder(3300, 50);  // 0, 100, 200, 300, 500, 800, 1300
    struct Case {
        const char* what;
        double target;
        std::vector<double> draws;
        std::vector<Stage> slots;  // the stages that matter; the rest stay empty
        double total;
        int stages;
    };
    // The first three rows open with 1300 + 800 + 500 = 2600. In the first, 300 makes 2900 and
    // another 800 would make 3700, above 3300, so that slot becomes the frog and is not paid. In
    // the second the frog lands on slot 0, and the two slots after it still pay 100 + 300, giving
    // 3000.
    const Case cases[] = {
        {"a repeated index is drawn again", 3300,
         {ix(6), ix(6), ix(5), ix(4), ix(3), ix(5)}, {{6, 5, 4}, {3, -1, 0}}, 2900, 2},
        {"an overshoot on slot 0: the frog first, slots 1 and 2 from 1..3", 3300,
         {ix(6), ix(5), ix(4), ix(6), g(1), g(3)}, {{6, 5, 4}, {-1, 1, 3}}, 3000, 2},
        {"an overshoot after a prize: the later slot stays empty", 3300,
         {ix(6), ix(5), ix(4), ix(2), ix(6)}, {{6, 5, 4}, {2, -1, 0}}, 2800, 2},
        {"four full stages: the last one's slot 0 turns frog and is not paid", 3300,
         {ix(1), ix(0), ix(2), ix(1), ix(2), ix(0), ix(0), ix(1), ix(2), ix(2), ix(1), ix(0)},
         {{1, 0, 2}, {1, 2, 0}, {0, 1, 2}, {-1, 1, 0}}, 1000, 4},
        {"T 0: nothing overshoots, a stage of nothing gets its empty slot filled", 0,
         {ix(3), ix(5), ix(0), g(2), ix(3), ix(5), ix(0), g(2), ix(3), ix(5), ix(0), g(2), ix(3), ix(5), ix(0), g(2)},
         {{3, 5, 2}, {3, 5, 2}, {3, 5, 2}, {-1, 5, 2}}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StageDraws draws(c.draws);
        const PrizeLadder ladder = c.target == 3300 ? p3300 : makeStageLadder(c.target, 50);
        const StageGame game = makeStageGame(c.target, ladder, draws.source());
        // The exact number of draws shows that a refused repeat uses one up and that a slot left
        // empty after the frog uses none.
        EXPECT_EQ(draws.used(), c.draws.size());
        EXPECT_EQ(game.stages, c.stages);
        EXPECT_DOUBLE_EQ(game.composedTotal, c.total);
        for (int i = 0; i < kStageCountMax; ++i) {
            // Stages that were not reached must be all 0, without a frog.
            const Stage want = i < static_cast<int>(c.slots.size()) ? c.slots[i] : Stage{0, 0, 0};
            EXPECT_EQ(game.slots[i], want) << "stage " << i;
        }
        // Paying the finished slots again must give the total kept while composing. With four full
        // stages this also checks that the prize replaced by the frog was taken out: 300 + 300 +
        // 300 + 100 = 1000.
        EXPECT_DOUBLE_EQ(stagePrizeSum(game.slots, ladder, kStageCountMax), game.composedTotal);
    }
}

TEST(StageGameTest, ASourceStuckOnOneIndexStillEnds) {
    // The source gives index 2 without end, and a stage may not repeat an index. The redraws must
    // therefore give up at some point and fill the slots with 0 and 1. The high target keeps an
    // overshoot from ending the stage first.
    StageDraws draws({}, {ix(2)});
    const StageGame game = makeStageGame(100000, makeStageLadder(100000, 100), draws.source());
    EXPECT_EQ(game.slots[0], (Stage{2, 0, 1}));
}

TEST(StageSelectionTest, TheWinIsWhatThePlayedStagesPayInEveryBranch) {
    struct Case {
        const char* what;
        double target;
        StageFamily family;
        std::vector<double> draws;
        StageSelection::Outcome outcome;
        int attempts, stageCount, played;
        Stage stage0;
        double win;
    };
    using S = StageSelection;
    // The taken game pays 3000, which is 300 / 3300 or about 9 % off. The saved ones pay 2200, a
    // third off, so the ten attempts are used up. Both have the same deviation, and the first
    // stage shows which was kept: {6, 0, 1} for palm, {6, 1, 0} for wave.
    const Case cases[] = {
        {"fewer than three stages passed over, then one within 12 % taken", 3300, StageFamily::kPalm,
         joined({kShort, kTaken}), S::kTaken, 2, 3, 3, {6, 1, 2}, 3000},
        {"palm: an equal deviation replaces the saved attempt", 3300, StageFamily::kPalm, joined({kSavedA, kSavedB}),
         S::kSaved, 10, 4, 4, {6, 0, 1}, 2200},
        {"wave: only a smaller one does", 3300, StageFamily::kWave, joined({kSavedA, kSavedB}), S::kSaved, 10, 4, 4,
         {6, 1, 0}, 2200},
        {"palm, nothing kept: four stages, the tenth attempt paid to its frog", 3300, StageFamily::kPalm, {},
         S::kLast, 10, 4, 2, {6, 5, 4}, 3100},
        {"wave, nothing kept: no stage count, the first stage played and paid", 3300, StageFamily::kWave, {},
         S::kLast, 10, 0, 1, {6, 5, 4}, 2600},
        {"T 0: nothing divided, nothing kept, four stages of nothing", 0, StageFamily::kPalm, {}, S::kLast, 10, 4, 4,
         {6, 5, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Once the script is used up the source repeats 6, 5, 4. At T 3300 this fills one stage
        // with 2600 and overshoots at the start of the second, a game of two stages that is too
        // short to be kept, although its 3100 is near the target.
        StageDraws draws(c.draws, {ix(6), ix(5), ix(4)});
        const StageSelection pick = selectStageGame(c.target, 50, c.family, draws.source());
        EXPECT_EQ(pick.outcome, c.outcome);
        EXPECT_EQ(pick.attempts, c.attempts);
        EXPECT_EQ(pick.stageCount, c.stageCount);
        EXPECT_EQ(pick.playedStages, c.played);
        EXPECT_EQ(pick.game.slots[0], c.stage0);
        EXPECT_DOUBLE_EQ(pick.win, c.win);
        // The win covers the played stages, not stageCount: in the palm row with nothing kept
        // stageCount is 4, but two stages are played and paid.
        EXPECT_DOUBLE_EQ(pick.win, stagePrizeSum(pick.game.slots, pick.ladder, pick.playedStages));
        // Left out for the last attempt, because wave then pays its first stage alone and the win
        // can be less than the composed total.
        if (c.outcome != S::kLast) {
            EXPECT_DOUBLE_EQ(pick.game.composedTotal, pick.win);
        }
    }
}

TEST(QuestionMarkCompositionTest, AmountsAndTheirCoinFrames) {
    struct Case {
        const char* what;
        double target, bet;
        bool volcano;
        std::vector<double> draws;
        bool fourfold;
        std::array<double, 3> amounts;
        std::array<int, 3> codes;
    };
    // The first two amounts run from 20 % to 40 % of the base and are rounded to the bet's step:
    // at 3000 a draw of 0.99 gives 1194, rounded to 1200. The third is what remains. With T 150
    // and a step of 100 the first two already make 200, so the third is one step.
    const Case cases[] = {
        {"cave, T 3000, bet 50: 600..1200 each, the rest rounded", 3000, 50, false, {0.0, 0.99}, false,
         {600, 1200, 1200}, {5, 6, 5}},
        {"(a, a, b): codes 5, 5, 6", 3000, 50, false, {0.0, 0.0}, false, {600, 600, 1800}, {5, 5, 6}},
        {"(b, b, a)", 10000, 100, false, {0.99, 0.99}, false, {4000, 4000, 2000}, {6, 5, 5}},
        {"(a, b, c): 4, 5, 6", 10000, 100, false, {0.0, 0.5}, false, {2000, 3000, 5000}, {4, 5, 6}},
        {"three equal: all 6", 300, 10, false, {2.0 / 3, 2.0 / 3}, false, {100, 100, 100}, {6, 6, 6}},
        {"a0 + a1 above the base: the rest is one step", 150, 100, false, {0.99, 0.99}, false, {100, 100, 100},
         {6, 6, 6}},
        {"a share below half a step pays 0", 100, 100, false, {0.0, 0.0}, false, {0, 0, 100}, {5, 5, 6}},
        {"volcano fourfold: a quarter of T", 12000, 100, true, {0.2, 0.0, 0.0}, true, {600, 600, 1800}, {5, 5, 6}},
        {"volcano twofold: half of T", 12000, 100, true, {0.7, 0.0, 0.0}, false, {1200, 1200, 3600}, {5, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StageDraws draws(c.draws);
        const QuestionMarkGame game = composeQuestionMarkGame(c.target, c.bet, c.volcano, draws.source());
        // The volcano takes one draw more than the cave, for the multiplier, before the two for
        // the amounts.
        EXPECT_EQ(draws.used(), c.draws.size());
        EXPECT_EQ(game.fourfold, c.fourfold);
        EXPECT_EQ(game.prizeAmounts, c.amounts);
        // A code is no key to an amount: when the largest amount appears twice, the first row
        // shows 6 and the second 5, as in 4000, 4000, 2000 with codes 6, 5, 5.
        EXPECT_EQ(game.prizeCodes, c.codes);
        // The sum is taken before the multiplier: the fourfold volcano row totals 3000 for a
        // target of 12000.
        EXPECT_DOUBLE_EQ(game.composedTotal, c.amounts[0] + c.amounts[1] + c.amounts[2]);
        // The largest amount is kept for code 6 whatever the other rows show.
        EXPECT_DOUBLE_EQ(game.rankedPrizes[2], std::max({c.amounts[0], c.amounts[1], c.amounts[2]}));
    }
}

}  // namespace
