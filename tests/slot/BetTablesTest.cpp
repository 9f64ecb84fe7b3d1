// The bet tables and their checked lookups.
#include <gtest/gtest.h>

#include "slot/math/BetTables.h"

// Each lookup is probed inside its table and, for several, just past the ends. The stake ladder
// clamps: step 23 gives step 22's 100,000,000 and step -1 gives step 0's 1,500.
TEST(BetTables, LookupsStayInsideTheTables) {
    EXPECT_EQ(betLadderStake(0), 1500);
    EXPECT_EQ(betLadderStake(4), 12500);
    EXPECT_EQ(betLadderStake(22), 100000000);
    EXPECT_EQ(betLadderStake(23), 100000000);
    EXPECT_EQ(betLadderStake(-1), 1500);

    // A negative level counts as level 0, and the sneak flag lifts even level 0 from step 2 to the
    // top step, 22.
    struct Level {
        int level;
        bool sneak;
        int step;
    } levels[] = {{0, false, 2}, {4, false, 7}, {28, false, 22}, {29, false, 22}, {299, false, 22},
                  {-3, false, 2}, {0, true, 22}, {12, false, 14}};
    for (const Level& c : levels) EXPECT_EQ(maxBetStepForLevel(c.level, c.sneak), c.step) << c.level;

    EXPECT_EQ(minBetStepForLocation(0), 0);
    EXPECT_EQ(minBetStepForLocation(13), 9);
    EXPECT_EQ(minBetStepForLocation(25), 0);
    EXPECT_EQ(minBetStepForLocation(-1), 0);

    // The length grows with level until, at level 5, it equals the 33 passed in.
    EXPECT_EQ(stageLengthForLevel(0, 33), 8);
    EXPECT_EQ(stageLengthForLevel(4, 33), 25);
    EXPECT_EQ(stageLengthForLevel(5, 33), 33);

    // Unlike the stake ladder, a bet past the end isn't clamped: at location 0, bet 22 gives 267
    // but bet 23 gives 0.
    struct Jackpot {
        int location, bet, level;
    } jackpots[] = {{0, 9, 0},   {0, 10, 1},  {0, 22, 267}, {1, 11, 1}, {6, 13, 1}, {7, 22, 53},
                    {15, 16, 0}, {15, 17, 1}, {15, 22, 16}, {16, 22, 0}, {24, 22, 0}, {0, 23, 0}, {-1, 5, 0}};
    for (const Jackpot& c : jackpots)
        EXPECT_EQ(jackpotBetLevelFor(c.location, c.bet), c.level) << c.location << "/" << c.bet;

    // The fatal assertion must come first, since the next line indexes the pointer and an unknown
    // location such as 25 returns null.
    ASSERT_NE(featureBetIndexesFor(24), nullptr);
    EXPECT_EQ(featureBetIndexesFor(24)[4], 20);
    EXPECT_EQ(featureBetIndexesFor(0)[2], 5);
    EXPECT_EQ(featureBetIndexesFor(25), nullptr);

    EXPECT_EQ(poolGrowthPercent(0), 80);
    EXPECT_EQ(poolGrowthPercent(25000), 70);
    EXPECT_EQ(poolGrowthPercent(2147483647.0), 0);
}
