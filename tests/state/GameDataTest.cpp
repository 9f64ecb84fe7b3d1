/*
 * Pins down the starting state of a game record, the six-slot outcome history and the mapping from
 * table rows to per-machine entries. The history is also given counts that appending cannot
 * produce, and the mapping is tried past both ends of its range. These tests use local objects
 * only and need no set-up or order.
 */
#include <gtest/gtest.h>

#include "state/GameData.h"

namespace {

TEST(GameDataTest, ValueInitialisedRecordIsZero) {
    GameData d{};
    EXPECT_EQ(d.credits, 0.0);
    EXPECT_EQ(d.level, 0);
    EXPECT_FALSE(d.initialized);
    EXPECT_FALSE(d.betStats.has_value());
    EXPECT_FALSE(d.questInfo.has_value());
    EXPECT_FALSE(d.achievementUnlockLvl.has_value());
    EXPECT_TRUE(d.betValues.empty());
    for (const auto& strip : d.reelStrips) EXPECT_TRUE(strip.empty());
    EXPECT_EQ(d.luckHistory.num, 0);
    EXPECT_EQ(d.gameField[18][3][4], 0);
    EXPECT_EQ(d.jackpotValue[2][24], 0.0);
    EXPECT_EQ(d.localTime.tm_wday, 0);
    EXPECT_TRUE(d.jackpotWinnerNames[18].empty());

    // Assigning a fresh record resets one that was in use.
    d.credits = 5;
    d.betStats.emplace();
    d.reelStrips[2].assign(110, 7);
    d = GameData{};
    EXPECT_EQ(d.credits, 0.0);
    EXPECT_FALSE(d.betStats.has_value());
    EXPECT_TRUE(d.reelStrips[2].empty());
}

TEST(LuckHistoryTest, AppendFillsThenDropsTheOldest) {
    lrHistoryType h;
    h.append(1);
    EXPECT_EQ(h.num, 1);
    EXPECT_EQ(h.data[0], 1);
    for (int v : {0, 1, 1, 0, 0}) h.append(v);
    EXPECT_EQ(h.num, 6);
    h.append(1);  // full: drops the first outcome
    EXPECT_EQ(h.num, 6);
    // The full history 1,0,1,1,0,0 loses its leading 1, moves one slot left and takes the new 1 at
    // the end.
    const int expected[6] = {0, 1, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h.data[i], expected[i]) << i;
}

TEST(LuckHistoryTest, CountOutsideRangeFromAProfileIsBroughtBack) {
    struct Case { int num; int count; int numAfterAppend; };
    // A count of -5 is read as 0, so the append writes slot 0 and leaves 1. A count of 7 is read
    // as 6, so the append shifts and stays at 6.
    const Case cases[] = {
        {-5, 0, 1}, {0, 0, 1}, {3, 3, 4}, {6, 6, 6}, {7, 6, 6}, {1000000, 6, 6},
    };
    for (const auto& c : cases) {
        lrHistoryType h;
        for (int i = 0; i < 6; ++i) h.data[i] = i;
        h.num = c.num;
        EXPECT_EQ(h.count(), c.count) << c.num;
        h.append(9);
        EXPECT_EQ(h.num, c.numAfterAppend) << c.num;
        // Indexing with num - 1 is valid only because append has already stored a corrected count.
        EXPECT_EQ(h.data[h.num - 1], 9) << c.num;
    }
}

TEST(GameDataTest, MachineIndexForRowStaysInsideThePerMachineArrays) {
    for (int row = -3; row < 30; ++row) {
        int m = machineIndexForRow(row);
        // Only the upper bound is checked, since -1 is a legal answer meaning no machine; callers
        // must test for it before indexing.
        EXPECT_LT(m, GameData::kMachineCount) << row;
        if (row >= 0 && row <= 16) {
            EXPECT_EQ(m, row);
        }
    }
    // The two high-roller machines keep figures of their own.
    EXPECT_EQ(machineIndexForRow(20), 17);
    EXPECT_EQ(machineIndexForRow(21), 18);
    for (int row : {-1, 17, 18, 19, 22, 23, 24, 25}) EXPECT_EQ(machineIndexForRow(row), -1) << row;
}

}  // namespace
