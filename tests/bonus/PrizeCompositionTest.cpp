// The prize composition of the pick games with scripted draws: the ladder, one attempt, and the
// best-of selection with its count window, its tie rule and the targets it cannot divide by.
#include <gtest/gtest.h>

#include <vector>

#include "BonusTestSupport.h"
#include "bonus/BonusRigScenes.h"
#include "bonus/PrizeComposition.h"

using bonustest::ScriptedDraws;

namespace {

using Picks = std::vector<int>;

// Used for one ladder case: T 5000 over 5 is 1000, and 0.25 of that is the first entry of 250,
// where the box and wig ladders start with 0.
constexpr PrizeRules kRingRules{5, 0.25, 6, 3, 6, 1000000.0, 100};

// 0, 500, 1500, 2000, 3500, 5500, 9000
const PrizeLadder kLadder8000 = makePrizeLadder(8000, kBoxPrizeRules);

TEST(PrizeLadderTest, UnitAndLadderFollowTheFamilyRules) {
    struct Case {
        const char* what;
        double target;
        PrizeRules rules;
        PrizeLadder ladder;
    };
    // For boxes the unit is T / 8 rounded to the nearest ten: 1160 / 8 = 145 becomes 150, 1159 / 8
    // = 144.875 becomes 140 and 39 / 8 = 4.875 becomes 0. The entries are 0, 0.5, 1.5, 2, 3.5, 5.5
    // and 9 units, so 150 gives 75 up to 1350.
    const Case cases[] = {
        {"boxes, T 8000", 8000, kBoxPrizeRules, {0, 500, 1500, 2000, 3500, 5500, 9000}},
        {"boxes, T 39: the unit rounds to 0", 39, kBoxPrizeRules, {0, 0, 0, 0, 0, 0, 0}},
        {"boxes, T 1160 rounds up to 150", 1160, kBoxPrizeRules, {0, 75, 225, 300, 525, 825, 1350}},
        {"boxes, T 1159 rounds down to 140", 1159, kBoxPrizeRules, {0, 70, 210, 280, 490, 770, 1260}},
        {"wigs, T 3000: a unit of T / 30", 3000, kWigPrizeRules, {0, 500, 1500, 2000, 3500, 5500, 9000}},
        {"a first entry of a quarter unit", 5000, kRingRules, {250, 500, 1500, 2000, 3500, 5500, 9000}},
        {"T 0", 0, kBoxPrizeRules, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrizeLadder ladder = makePrizeLadder(c.target, c.rules);
        for (int k = 0; k < kPrizeLadderSize; ++k) EXPECT_DOUBLE_EQ(ladder[k], c.ladder[k]) << "entry " << k;
    }
}

TEST(PrizeCompositionTest, OneAttemptEndsWithTheFrogRightAfterThePrizeThatPassesTheTarget) {
    struct Case {
        const char* what;
        PrizeRules rules;
        double target;
        Picks picks;  // ladder indexes drawn
        // The frog is -1 and the places after it stay 0. The length is the number of draws plus
        // one, which leaves room for the frog after a full set of prizes.
        Picks sequence;
        double total;
        // Prizes drawn when one passes the target; when the draws run out first, the frog is
        // counted too, hence 9 after eight box prizes.
        int count;
    };
    // In the first row 5500 + 500 + 1500 = 7500 is still below 8000, and the next 5500 makes 13000
    // and ends the game. In the second the sum reaches 8000 exactly after four prizes, so a fifth
    // is drawn.
    const Case cases[] = {
        {"the fourth prize passes T", kBoxPrizeRules, 8000, {5, 1, 2, 5}, {5, 1, 2, 5, -1, 0, 0, 0, 0}, 13000, 4},
        {"reaching T exactly goes on", kBoxPrizeRules, 8000, {5, 2, 1, 1, 1}, {5, 2, 1, 1, 1, -1, 0, 0, 0}, 8500, 5},
        {"eight prizes at or below T: the frog ninth", kBoxPrizeRules, 8000, {1, 1, 1, 1, 1, 1, 1, 1},
         {1, 1, 1, 1, 1, 1, 1, 1, -1}, 4000, 9},
        {"wigs: three prizes below T, the frog fourth", kWigPrizeRules, 8000, {1, 1, 1}, {1, 1, 1, -1}, 1500, 4},
        {"wigs: the first prize passes T", kWigPrizeRules, 5000, {5, 5, 5}, {5, -1, 0, 0}, 5500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDraws draws({c.picks});
        // The ladder is fixed at that of T 8000, so the target here decides only when the attempt
        // stops.
        const ComposedGame game = composeOneGame(c.target, kLadder8000, c.rules, draws.source());
        EXPECT_EQ(game.sequence, c.sequence);
        EXPECT_DOUBLE_EQ(game.total, c.total);
        EXPECT_EQ(game.count, c.count);
        // The frog costs no draw: a box count of 9 means eight draws, while a count of 4 means
        // four.
        EXPECT_EQ(draws.used(), static_cast<size_t>(c.count < c.rules.draws + 1 ? c.count : c.rules.draws));
    }
}

TEST(PrizeCompositionTest, TheSelectionKeepsTheClosestAttemptInsideTheCountWindow) {
    struct Case {
        const char* what;
        PrizeRules rules;
        double target;
        std::vector<Picks> attempts;  // cycled over the hundred attempts
        Picks sequence;
        double total;
    };
    // In the first row {5, 4} totals 9000, nearer to 8000 than the chosen 10000, but two prizes
    // fall outside the window. In the third row 8500 is off by 500 and replaces 9000, off by 1000.
    const Case cases[] = {
        {"a closer game of two prizes is never chosen while one qualifies", kBoxPrizeRules, 8000,
         {{5, 3, 5}, {1, 1, 1, 1, 1, 1, 2, 5}, {5, 4}}, {1, 1, 1, 1, 1, 1, 2, 5, -1}, 10000},
        {"among equal errors the earliest stays", kBoxPrizeRules, 8000, {{2, 2, 2, 2, 2, 2}, {4, 4, 3}},
         {2, 2, 2, 2, 2, 2, -1, 0, 0}, 9000},
        {"a strictly smaller error replaces", kBoxPrizeRules, 8000, {{2, 2, 2, 2, 2, 2}, {4, 4, 1, 1, 1}},
         {4, 4, 1, 1, 1, -1, 0, 0, 0}, 8500},
        {"no attempt in the window: the hundredth stands", kBoxPrizeRules, 8000, {{5, 5}, {4, 5}},
         {4, 5, -1, 0, 0, 0, 0, 0, 0}, 9000},
        {"the wig window takes a one-prize game", kWigPrizeRules, 5000, {{5}, {1, 1, 1}}, {5, -1, 0, 0}, 5500},
        {"rigs: a closer game of three prizes is never chosen while one of four to eight qualifies", kRigPrizeRules,
         7000, {{4, 4, 1}, {1, 1, 1, 1, 1, 1, 2}}, {1, 1, 1, 1, 1, 1, 2, -1}, 4500},
        {"rigs: none of four to eight, the hundredth stands", kRigPrizeRules, 7000, {{4, 4, 1}, {5, 5}},
         {5, 5, -1, 0, 0, 0, 0, 0}, 11000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists repeat in order over the hundred attempts, so with two lists the hundredth
        // attempt uses the second one. That decides the rows where nothing qualifies.
        ScriptedDraws draws(c.attempts);
        const ComposedGame game = composeBestGame(c.target, kLadder8000, c.rules, draws.source());
        EXPECT_EQ(game.sequence, c.sequence);
        EXPECT_DOUBLE_EQ(game.total, c.total);
    }
}

// Targets whose error cannot be worked out (T 0) or whose prizes are all 0 (T 39).
TEST(PrizeCompositionTest, ZeroPrizesAndAZeroTarget) {
    {
        SCOPED_TRACE("T 39: eight zero prizes, the frog ninth, a total of 0");
        ScriptedDraws draws({{1, 2, 3, 4, 5, 1, 2, 3}});
        // A total of 0 does not pass 39, so the eight draws are used up. The script holds a single
        // list, so the result is the same whichever attempt stands.
        const ComposedGame game = composeBestGame(39, makePrizeLadder(39, kBoxPrizeRules), kBoxPrizeRules, draws.source());
        EXPECT_EQ(game.sequence, (Picks{1, 2, 3, 4, 5, 1, 2, 3, -1}));
        EXPECT_DOUBLE_EQ(game.total, 0);
        EXPECT_EQ(game.count, 9);
    }
    {
        SCOPED_TRACE("T 0: no error is compared and the hundredth attempt stands");
        const PrizeLadder ladder{0, 10, 20, 30, 40, 50, 60};
        // With T 0 the first non-zero prize already passes the target, so an attempt takes one
        // draw. Ninety-nine attempts of 10 and a last one of 40 show which attempt is returned.
        std::vector<Picks> attempts(99, Picks{1});
        attempts.push_back({4});
        ScriptedDraws draws(attempts);
        const ComposedGame game = composeBestGame(0, ladder, kBoxPrizeRules, draws.source());
        EXPECT_EQ(game.sequence, (Picks{4, -1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_DOUBLE_EQ(game.total, 40);
        // One draw for each of the hundred attempts: the search does not stop early when no error
        // can be compared.
        EXPECT_EQ(draws.used(), 100u);
    }
}

}  // namespace
